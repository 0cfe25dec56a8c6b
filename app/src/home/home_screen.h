#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>

#include "engine/gobject_ptr.h"
#include "engine/task.h"
#include "src/core/tilvesen_app.h"
#include "src/home/app_lifecycle.h"
#include "src/home/home_screen_state.h"
#include "src/sign_in/app_sign_in.h"
#include "src/home/system_announcer.h"
#include "src/core/url_launcher.h"
#include "src/web_surface/web_surface.h"
#include "src/web_surface/windows_web_view.h"

namespace tilvesen {

// The app's one screen: the web surface filling the window, the loading view over it until the splash
// ends, the status view over both while a load failure is shown, and the update prompt's layer. Its
// decisions are `HomeScreenState`'s; this class draws them.
class HomeScreen {
 public:
  // The screen's widget (a floating reference); the screen lives as long as it. The browser is
  // reached over `messenger`.
  static GtkWidget* create(TilvesenApp& root, AppLifecycle& lifecycle, engine::BinaryMessenger& messenger);

  HomeScreen(TilvesenApp& root, AppLifecycle& lifecycle, engine::BinaryMessenger& messenger);
  ~HomeScreen();
  HomeScreen(const HomeScreen&) = delete;
  HomeScreen& operator=(const HomeScreen&) = delete;

  GtkWidget* widget() const { return _overlay; }
  HomeScreenState& state() { return *_state; }

 private:
  void _compose();
  void _showStatus();
  void _setLoadingView(bool shown);
  // The page's "googleSignIn": the sign-in in the default browser, its page in the language in force.
  engine::Task<nlohmann::json> _googleSignIn();
  static gboolean _onBackKey(GtkEventControllerKey* keys, guint keyval, guint keycode, GdkModifierType state,
                             gpointer data);
  static void _onBackButton(GtkGestureMultiPress* gesture, int presses, double x, double y, gpointer data);
  static void _onMap(GtkWidget* widget, gpointer data);
  static void _onAfterPaint(GdkFrameClock* clock, gpointer data);

  TilvesenApp& _root;
  GtkWidget* _overlay;
  // GTK 3 widgets do not own their controllers: the screen holds them for as long as it lives.
  engine::GObjectPtr<GtkEventController> _backKeys;
  engine::GObjectPtr<GtkGesture> _mouseBack;
  std::unique_ptr<WindowsWebView> _webSurface;
  // The web surface's own accessible role, given back when no overlay hides it.
  AtkRole _webSurfaceRole = ATK_ROLE_FILLER;
  GtkWidget* _loadingView = nullptr;
  bool _mascotWaved = false;
  GtkWidget* _statusView = nullptr;
  std::optional<LoadError> _statusShown;
  const AppLocalizations* _statusTexts = nullptr;
  DesktopUrlLauncher _launcher;
  engine::BinaryMessenger& _messenger;
  // Created on first use; goes before the launcher it uses.
  std::unique_ptr<AppSignIn> _signIn;
  UpdateCheck _updates;
  SystemAnnouncer _announcer;
  std::unique_ptr<HomeScreenState> _state;
  int _rebuildListener = 0;
  GdkFrameClock* _frameClock = nullptr;
  gulong _afterPaint = 0;
  engine::TaskScope _tasks;
};

}  // namespace tilvesen
