/*
 * Provides owning pointers for GObjects and GErrors, so that early returns release them without
 * explicit cleanup.
 */
#pragma once

#include <glib.h>

#include <memory>

#include "engine/gobject_ptr.h"

namespace tilvesen::stand_in {

using engine::GObjectPtr;

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};

using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

}  // namespace tilvesen::stand_in
