#pragma once

#include <string>

#include "src/core/color/tonal_spot_scheme.h"

namespace tilvesen {

enum class Brightness { light, dark };

// One of the four looks of the app's own screens: the brand colour's tonal-spot
// scheme for a brightness, with the brand's own colours laid over it.
struct AppTheme {
  static constexpr color::Argb kSeed = 0xFF21409A;

  static AppTheme light(bool highContrast = false);
  static AppTheme dark(bool highContrast = false);
  static AppTheme of(Brightness brightness, bool highContrast);

  Brightness brightness = Brightness::light;
  bool highContrast = false;
  color::ColorScheme scheme{};

  // The screens' background; the same as the scheme's surface.
  color::Argb background() const { return scheme.surface; }

  // GTK CSS for the app's screens and buttons in this theme. Buttons take the
  // classes "filled", "outlined" or "text"; a screen takes "tilvesen-screen".
  std::string css() const;

 private:
  static AppTheme _build(Brightness brightness, bool highContrast, color::Argb error, color::Argb onPrimary,
                         color::Argb onSurface, color::Argb onSurfaceVariant, color::Argb outline,
                         color::Argb primary);
};

// "#RRGGBB" for an opaque colour, "rgba(r,g,b,a)" otherwise.
std::string cssColor(color::Argb argb);

}  // namespace tilvesen
