/*
 * Holds the theme and language in force and changes them from page reports. Each value that
 * differs is stored here, copied to the preferences and saved before the rebuild callback runs.
 */
#include "src/core/tilvesen_app_state.h"

namespace tilvesen {

TilvesenAppState::TilvesenAppState(AppPreferences& preferences, std::function<void()> rebuild)
    : _preferences(preferences),
      _rebuild(std::move(rebuild)),
      _themeMode(preferences.themeMode),
      _lang(preferences.lang) {}

TilvesenAppState::~TilvesenAppState() {
  _mounted = false;
  _alive.revoke();
}

TilvesenAppState::PageStateHandler TilvesenAppState::onPageState() {
  return [this, alive = _alive.token()](const PageState& state) {
    if (!alive) {
      return;
    }
    _onPageState(state);
  };
}

void TilvesenAppState::_onPageState(const PageState& state) {
  if (!_mounted) {
    return;
  }
  bool changed = false;
  // An absent field leaves the theme alone, and a repeated value causes neither a save nor a
  // rebuild.
  if (state.themeMode && *state.themeMode != _themeMode) {
    _themeMode = *state.themeMode;
    _preferences.themeMode = _themeMode;
    _preferences.saveTheme(_themeMode);
    changed = true;
  }
  if (state.lang && state.lang != _lang) {
    _lang = state.lang;
    _preferences.lang = _lang;
    _preferences.saveLang(*_lang);
    changed = true;
  }
  // One rebuild serves a report that changes both values.
  if (changed && _rebuild) {
    _rebuild();
  }
}

}  // namespace tilvesen
