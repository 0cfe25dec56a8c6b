#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/alive_guard.h"
#include "src/web_surface/page_state.h"
#include "src/core/app_preferences.h"
#include "src/core/theme_preference.h"

namespace tilvesen {

// The root's mutable state: the theme preference and the language in force.
// Both start from the preferences and change only through page reports.
class TilvesenAppState {
 public:
  using PageStateHandler = std::function<void(const PageState&)>;

  // `rebuild` runs after the theme or the language changed.
  TilvesenAppState(AppPreferences& preferences, std::function<void()> rebuild);
  ~TilvesenAppState();
  TilvesenAppState(const TilvesenAppState&) = delete;
  TilvesenAppState& operator=(const TilvesenAppState&) = delete;

  ThemePreference themeMode() const { return _themeMode; }
  // Absent: follow the system's language.
  const std::optional<std::string>& lang() const { return _lang; }

  bool mounted() const { return _mounted; }
  // The root left the interface; later reports are ignored.
  void unmount() { _mounted = false; }

  // The page-state handler for the home screen. It may outlive this state;
  // a report that arrives after that is ignored.
  PageStateHandler onPageState();

 private:
  void _onPageState(const PageState& state);

  AppPreferences& _preferences;
  std::function<void()> _rebuild;
  ThemePreference _themeMode;
  std::optional<std::string> _lang;
  bool _mounted = true;
  // Reports reach this state through it; revoked when the state goes.
  engine::AliveGuard _alive;
};

}  // namespace tilvesen
