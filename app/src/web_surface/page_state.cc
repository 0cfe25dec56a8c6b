/*
 * Turns the JSON value a page sends into a PageState, checking theme and language separately, so
 * that a bad value leaves only its own part absent.
 */
#include "src/web_surface/page_state.h"

#include <glib.h>

namespace tilvesen {

std::optional<PageState> PageState::fromBridge(const nlohmann::json& value) {
  if (!value.is_object()) {
    return std::nullopt;
  }
  PageState state;
  const auto theme = value.find("theme");
  if (theme != value.end() && theme->is_string()) {
    const auto& name = theme->get_ref<const std::string&>();
    // Exactly the three stored names.
    state.themeMode = themePreferenceFromName(name);
  }
  const auto lang = value.find("lang");
  if (lang != value.end() && lang->is_string()) {
    std::string code = lang->get_ref<const std::string&>();
    // Without a hyphen find gives npos and the whole code is kept: "AR-eg" becomes "ar", while
    // "tr_TR" becomes "tr_tr" and is dropped below.
    code = code.substr(0, code.find('-'));
    for (char& c : code) {
      c = g_ascii_tolower(c);
    }
    if (code == "tr" || code == "en" || code == "ar") {
      state.lang = code;
    }
  }
  return state;
}

}  // namespace tilvesen
