/*
 * Reduces raw desktop settings to a dark and a high-contrast flag, then combines these with the
 * user's preference to choose a theme. The preference can override the brightness only; contrast
 * comes from the desktop in every case.
 */
#include "src/core/theme_selection.h"

#include <algorithm>
#include <cctype>

namespace tilvesen {
namespace {

std::string lowered(std::string text) {
  // The lambda takes unsigned char because tolower is undefined for the negative values a plain
  // char can hold.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool endsWith(const std::string& text, const std::string& suffix) {
  // The size check comes first because the subtraction would wrap around for a text shorter than
  // the suffix.
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

DesktopAppearance desktopAppearanceFrom(const DesktopSettings& settings) {
  const std::string theme = lowered(settings.gtkThemeName);
  DesktopAppearance appearance;
  // An absent value equals no number, so it reaches the last branch just as 0 does.
  if (settings.colorScheme == 1u) {
    appearance.dark = true;
  } else if (settings.colorScheme == 2u) {
    appearance.dark = false;
  } else {
    appearance.dark = settings.gtkPreferDark || endsWith(theme, "-dark") || endsWith(theme, ":dark") ||
                      theme == "highcontrastinverse";
  }
  // "HighContrastInverse" sets this flag and, without an explicit portal choice, the dark one too.
  appearance.highContrast = settings.contrast == 1u || theme.find("highcontrast") != std::string::npos;
  return appearance;
}

Brightness selectBrightness(ThemePreference preference, const DesktopAppearance& desktop) {
  switch (preference) {
    case ThemePreference::light:
      return Brightness::light;
    case ThemePreference::dark:
      return Brightness::dark;
    case ThemePreference::system:
      break;
  }
  return desktop.dark ? Brightness::dark : Brightness::light;
}

AppTheme selectTheme(ThemePreference preference, const DesktopAppearance& desktop) {
  return AppTheme::of(selectBrightness(preference, desktop), desktop.highContrast);
}

}  // namespace tilvesen
