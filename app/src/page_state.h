#pragma once

#include <optional>
#include <string>

#include "src/theme_preference.h"

namespace tilvesen {

// What the page reports about itself; either part may be absent.
struct PageState {
  std::optional<ThemePreference> themeMode;
  std::optional<std::string> lang;  // "tr", "en" or "ar"
};

}  // namespace tilvesen
