#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/gobject_ptr.h"
#include "l10n/app_localizations.h"
#include "src/core/tilvesen_app_state.h"
#include "src/core/app_theme.h"
#include "src/core/desktop_appearance_monitor.h"
#include "src/core/app_preferences.h"

namespace tilvesen {

class TilvesenApp;

// Builds the one screen inside the root. It may throw; the root then shows
// the fallback error view in its place.
using ScreenBuilder = std::function<GtkWidget*(TilvesenApp& root)>;

// Builds a part of the interface; when that throws or yields nothing, the
// fallback error view stands in its place with the texts given (or none).
GtkWidget* buildOrFallback(const std::function<GtkWidget*()>& build, const AppLocalizations* localizations);

// The root of the interface: owns the preferences, applies the theme and the
// language in force to everything below it, and follows page reports and the
// desktop's appearance live.
class TilvesenApp {
 public:
  static constexpr std::string_view kTitle = "Tilvesen";
  // Theme changes fade over this long, unless the desktop turned animations off.
  static constexpr int kThemeAnimationMs = 200;

  TilvesenApp(std::unique_ptr<AppPreferences> preferences, ScreenBuilder buildScreen);
  ~TilvesenApp();
  TilvesenApp(const TilvesenApp&) = delete;
  TilvesenApp& operator=(const TilvesenApp&) = delete;

  AppPreferences& preferences() { return *_preferences; }
  // The root frame (owned by the root; the caller may add it to a window).
  GtkWidget* widget() const { return _frame.get(); }

  const AppTheme& theme() const { return _theme; }
  const AppLocalizations& localizations() const { return *_localizations; }
  // "ar", "en" or "tr".
  std::string_view language() const { return _localizations->languageCode(); }
  ThemePreference themeMode() const { return _state->themeMode(); }

  // The root's page-state handler, for the home screen to pass on.
  TilvesenAppState::PageStateHandler onPageState() { return _state->onPageState(); }

  // Runs after the theme or the language in force changed. Returns an id.
  int addRebuildListener(std::function<void()> listener);
  void removeRebuildListener(int id);

 private:
  void _rebuild();
  void _applyTheme();
  void _applyLanguage();
  static void _onFrameRealized(GtkWidget* widget, gpointer self);

  std::unique_ptr<AppPreferences> _preferences;
  std::unique_ptr<TilvesenAppState> _state;
  std::unique_ptr<DesktopAppearanceMonitor> _desktop;
  AppTheme _theme;
  const AppLocalizations* _localizations = nullptr;
  engine::GObjectPtr<GtkCssProvider> _css;
  engine::GObjectPtr<GdkScreen> _screen;
  engine::GObjectPtr<GtkWidget> _frame;
  std::map<int, std::function<void()>> _listeners;
  int _nextListener = 1;
};

}  // namespace tilvesen
