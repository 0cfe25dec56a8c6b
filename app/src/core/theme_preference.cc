/*
 * Converts theme preferences to and from their stored names. Both directions must keep the same
 * spellings, or a saved choice would not read back.
 */
#include "src/core/theme_preference.h"

namespace tilvesen {

std::string_view themePreferenceName(ThemePreference preference) {
  switch (preference) {
    case ThemePreference::light:
      return "light";
    case ThemePreference::dark:
      return "dark";
    case ThemePreference::system:
      // Leaves the switch for the shared return, which also covers a value outside the enum.
      break;
  }
  return "system";
}

std::optional<ThemePreference> themePreferenceFromName(std::string_view name) {
  if (name == "system") {
    return ThemePreference::system;
  }
  if (name == "light") {
    return ThemePreference::light;
  }
  if (name == "dark") {
    return ThemePreference::dark;
  }
  return std::nullopt;
}

}  // namespace tilvesen
