#pragma once

#include <optional>
#include <string_view>

namespace tilvesen {

// The theme the page asks for; `system` follows the desktop's brightness.
enum class ThemePreference { system, light, dark };

// The stored name of a preference: "system", "light" or "dark".
std::string_view themePreferenceName(ThemePreference preference);

// Exact, case-sensitive match of a stored name; anything else is absent.
std::optional<ThemePreference> themePreferenceFromName(std::string_view name);

}  // namespace tilvesen
