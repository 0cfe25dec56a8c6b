#include "src/core/app_theme.h"

#include <cstdio>

namespace tilvesen {
namespace {

constexpr color::Argb kLightSurface = 0xFFFFFFFF;
constexpr color::Argb kDarkSurface = 0xFF0A1228;

// A colour at a fraction of its opacity, for state layers and disabled looks.
std::string cssAlpha(color::Argb argb, double alpha) {
  char text[64];
  std::snprintf(text, sizeof text, "rgba(%u,%u,%u,%.2f)", (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF,
                alpha);
  return text;
}

// The generated schemes never change: each is computed once, and only when it is first shown.
const color::ColorScheme& generatedScheme(Brightness brightness) {
  if (brightness == Brightness::dark) {
    static const color::ColorScheme dark = color::tonalSpotScheme(AppTheme::kSeed, true);
    return dark;
  }
  static const color::ColorScheme light = color::tonalSpotScheme(AppTheme::kSeed, false);
  return light;
}

}  // namespace

std::string cssColor(color::Argb argb) {
  const unsigned alpha = argb >> 24;
  if (alpha != 0xFF) {
    return cssAlpha(argb | 0xFF000000u, alpha / 255.0);
  }
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", argb & 0xFFFFFF);
  return text;
}

AppTheme AppTheme::light(bool highContrast) {
  if (highContrast) {
    return _build(Brightness::light, true, 0xFFA50E0E, 0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFF000000,
                  0xFF0B1F5C);
  }
  return _build(Brightness::light, false, 0xFFA50E0E, 0xFFFFFFFF, 0xFF0E1A3A, 0xFF3D4A66, 0xFF66728C,
                0xFF21409A);
}

AppTheme AppTheme::dark(bool highContrast) {
  if (highContrast) {
    return _build(Brightness::dark, true, 0xFFF2B8B5, 0xFF06204F, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                  0xFFB5ECFF);
  }
  return _build(Brightness::dark, false, 0xFFF2B8B5, 0xFF06204F, 0xFFE8EEFA, 0xFFB7C3DD, 0xFF7D8BB0,
                0xFF6CCBF5);
}

AppTheme AppTheme::of(Brightness brightness, bool highContrast) {
  return brightness == Brightness::dark ? dark(highContrast) : light(highContrast);
}

AppTheme AppTheme::_build(Brightness brightness, bool highContrast, color::Argb error, color::Argb onPrimary,
                          color::Argb onSurface, color::Argb onSurfaceVariant, color::Argb outline,
                          color::Argb primary) {
  AppTheme theme;
  theme.brightness = brightness;
  theme.highContrast = highContrast;
  theme.scheme = generatedScheme(brightness);
  theme.scheme.primary = primary;
  theme.scheme.onPrimary = onPrimary;
  theme.scheme.surface = brightness == Brightness::dark ? kDarkSurface : kLightSurface;
  theme.scheme.onSurface = onSurface;
  theme.scheme.onSurfaceVariant = onSurfaceVariant;
  theme.scheme.outline = outline;
  theme.scheme.error = error;
  return theme;
}

std::string AppTheme::css() const {
  const auto& s = scheme;
  const std::string primary = cssColor(s.primary);
  const std::string onPrimary = cssColor(s.onPrimary);
  const std::string onSurface = cssColor(s.onSurface);
  std::string css;
  css += ".tilvesen-screen { background-color: " + cssColor(background()) + "; color: " + onSurface + "; }\n";
  css += ".tilvesen-screen .secondary-text { color: " + cssColor(s.onSurfaceVariant) + "; }\n";
  css += ".tilvesen-screen .error-text { color: " + cssColor(s.error) + "; }\n";
  css += ".tilvesen-screen .primary-icon { color: " + primary + "; }\n";
  css += ".tilvesen-screen spinner { color: " + primary + "; }\n";

  // Common to the three kinds: a stadium shape, an 18 px semi-bold label and
  // the 48 px touch target that every button keeps.
  css +=
      "button.filled, button.outlined, button.text { min-width: 64px; min-height: 48px; padding: 0 24px; "
      "border-radius: 28px; font-size: 18px; font-weight: 600; box-shadow: none; text-shadow: none; "
      "-gtk-icon-shadow: none; background-image: none; }\n";
  // The ring follows the stadium: its radius is the button's plus the offset.
  css +=
      "button.filled, button.outlined, button.text { outline: 2px solid transparent; outline-offset: 2px; "
      "-gtk-outline-radius: 30px; }\n";
  // GTK 3 draws a focus outline only while the window shows keyboard focus: ":focus" here is what
  // ":focus-visible" is elsewhere (GTK 3 parses that one but never matches it).
  css += "button.filled:focus, button.outlined:focus, button.text:focus { outline-color: " + onSurface + "; }\n";

  // Filled: 56 px high on the primary colour.
  css += "button.filled { min-height: 56px; border: none; background-color: " + primary + "; color: " + onPrimary +
         "; }\n";
  css += "button.filled:hover { background-image: image(" + cssAlpha(s.onPrimary, 0.08) + "); }\n";
  css += "button.filled:active { background-image: image(" + cssAlpha(s.onPrimary, 0.12) + "); }\n";

  // Outlined: 56 px high overall, of which 2 px on each side are the border.
  css += "button.outlined { min-height: 52px; border: 2px solid " + cssColor(s.outline) +
         "; background-color: transparent; color: " + primary + "; }\n";
  // Text: 48 px high, no container.
  css +=
      "button.text { min-height: 48px; padding: 0 12px; border-radius: 24px; -gtk-outline-radius: 26px; "
      "border: none; background-color: transparent; color: " +
      primary + "; }\n";
  css += "button.outlined:hover, button.text:hover { background-color: " + cssAlpha(s.primary, 0.08) + "; }\n";
  css += "button.outlined:active, button.text:active { background-color: " + cssAlpha(s.primary, 0.12) + "; }\n";

  css += "button.filled:disabled { background-color: " + cssAlpha(s.onSurface, 0.12) +
         "; color: " + cssAlpha(s.onSurface, 0.38) + "; }\n";
  css += "button.outlined:disabled { border-color: " + cssAlpha(s.onSurface, 0.12) +
         "; color: " + cssAlpha(s.onSurface, 0.38) + "; }\n";
  css += "button.text:disabled { color: " + cssAlpha(s.onSurface, 0.38) + "; }\n";
  css += "button.filled label, button.outlined label, button.text label { font-size: 18px; font-weight: 600; }\n";

  // Type styles used by the screens.
  css += ".headline-small { font-size: 24px; font-weight: 400; }\n";
  css += ".body-large { font-size: 16px; font-weight: 400; }\n";
  css += ".body-medium { font-size: 14px; font-weight: 400; }\n";
  // The status screens' title is bold and their body larger than the style's default.
  css += ".tilvesen-screen .status-title { font-weight: 700; }\n";
  css += ".tilvesen-screen .status-body { font-size: 18px; }\n";

  // The update prompt: a scrim over the whole view and a card in the dialog's surface colour.
  css += ".update-barrier { background-color: " + cssAlpha(s.scrim, 0.32) + "; }\n";
  css += ".update-dialog { background-color: " + cssColor(s.surfaceContainerHigh) + "; color: " + onSurface +
         "; border-radius: 28px; padding: 24px; }\n";
  css += ".update-dialog-title { font-size: 24px; font-weight: 400; }\n";
  css += ".update-dialog-message { font-size: 18px; color: " + cssColor(s.onSurfaceVariant) + "; }\n";
  return css;
}

}  // namespace tilvesen
