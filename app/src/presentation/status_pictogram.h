#pragma once

#include <gtk/gtk.h>

#include <string_view>

#include "src/home/load_error.h"

namespace tilvesen {

// A status screen's pictogram: a glyph of the Material Icons font that the system provides.
struct StatusPictogram {
  static constexpr std::string_view kFontFamily = "Material Icons";

  std::string_view name;  // the icon's name in the set
  char32_t codepoint;

  // The pictogram for a kind of failure.
  static StatusPictogram forKind(LoadErrorKind kind);

  // A new widget (a floating reference, shown) drawing the glyph `size` pixels square in the
  // colour of its CSS node. Its accessible has neither name nor text; the status view keeps it out
  // of the accessibility tree altogether.
  static GtkWidget* create(LoadErrorKind kind, int size);
};

}  // namespace tilvesen
