#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "src/core/theme_preference.h"

namespace tilvesen {

// What the page reports about itself; either part may be absent.
struct PageState {
  std::optional<ThemePreference> themeMode;
  std::optional<std::string> lang;  // "tr", "en" or "ar"

  // A "pageState" argument: an object with "theme" ("dark", "light" or "system") and "lang" (its
  // language part, "en" for "en-GB"); anything else there is absent. None when it is not an object.
  static std::optional<PageState> fromBridge(const nlohmann::json& value);

  bool operator==(const PageState&) const = default;
};

}  // namespace tilvesen
