#pragma once

#include <glib-object.h>

#include <memory>

namespace tilvesen::stand_in {

// Owns one reference to a GObject.
struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object != nullptr) {
      g_object_unref(object);
    }
  }
};

template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};

using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

}  // namespace tilvesen::stand_in
