#include "src/home/home_screen.h"

#include <chrono>
#include <string>
#include <utility>

#include "src/home/connectivity_monitor.h"
#include "src/core/glib_timers.h"
#include "src/home/launch_sound.h"
#include "src/presentation/loading_view.h"
#include "src/presentation/status_text.h"
#include "src/presentation/status_view.h"
#include "src/update/update_dialog.h"
#include "src/home/wake_lock.h"

namespace tilvesen {
namespace {

// ATK has no hidden state for a widget on screen; a redundant object is what screen readers skip.
void setHidden(GtkWidget* widget, bool hidden, AtkRole ownRole) {
  atk_object_set_role(gtk_widget_get_accessible(widget), hidden ? ATK_ROLE_REDUNDANT_OBJECT : ownRole);
}

void fill(GtkWidget* widget) {
  gtk_widget_set_hexpand(widget, TRUE);
  gtk_widget_set_vexpand(widget, TRUE);
  gtk_widget_set_halign(widget, GTK_ALIGN_FILL);
  gtk_widget_set_valign(widget, GTK_ALIGN_FILL);
}

}  // namespace

GtkWidget* HomeScreen::create(TilvesenApp& root, AppLifecycle& lifecycle, engine::BinaryMessenger& messenger) {
  auto* screen = new HomeScreen(root, lifecycle, messenger);
  GtkWidget* widget = screen->widget();
  // The widget owns the screen: when it is destroyed, the screen is disposed.
  g_signal_connect(widget, "destroy",
                   G_CALLBACK(+[](GtkWidget*, gpointer data) { delete static_cast<HomeScreen*>(data); }), screen);
  return widget;
}

HomeScreen::HomeScreen(TilvesenApp& root, AppLifecycle& lifecycle, engine::BinaryMessenger& messenger)
    : _root(root), _messenger(messenger), _updates(root, _launcher) {
  _overlay = gtk_overlay_new();
  gtk_style_context_add_class(gtk_widget_get_style_context(_overlay), "tilvesen-screen");
  fill(_overlay);

  _state = std::make_unique<HomeScreenState>(HomeScreenState::Parts{
      .lifecycle = lifecycle,
      .launcher = _launcher,
      .wakeLock = std::make_unique<DesktopWakeLock>(_overlay),
      .connectivity = std::make_unique<NetworkMonitorConnectivity>(),
      .clock = monotonicClock(),
      .timers = GLibTimers::shared(),
      .localNow = [] { return std::chrono::system_clock::now(); },
      .texts = [this]() -> const AppLocalizations& { return _root.localizations(); },
      .statusAnnouncement =
          [](const LoadError& error, const AppLocalizations& texts) {
            const StatusText status = statusText(texts, error.kind());
            return std::string(status.title) + ". " + std::string(status.body) + " " + texts.errorCode(error.code());
          },
      .announceToSystem = [this](const std::string& text, bool rtl) { _announcer.announce(text, rtl); },
      .runUpdateCheck =
          [this](UpdateCheck::PromptCallback onPrompt) {
            return _updates.run(GTK_OVERLAY(_overlay), std::move(onPrompt));
          },
      .prepareChime = [this] { _tasks.Spawn(LaunchSound::prepare()); },
      .rebuild = [this] { _compose(); },
  });

  WindowsWebViewState::Environment environment{
      .messenger = messenger,
      .preferences = _root.preferences(),
      .launcher = _launcher,
      .brightness = [this] { return _root.theme().brightness; },
      .localizations = [this]() -> const AppLocalizations& { return _root.localizations(); },
  };
  _webSurface = std::make_unique<WindowsWebView>(std::move(environment), _state->callbacks(_root.onPageState()));
  _webSurface->state().setGoogleSignIn([this] { return _googleSignIn(); });
  fill(_webSurface->widget());
  _webSurfaceRole = atk_object_get_role(gtk_widget_get_accessible(_webSurface->widget()));
  gtk_container_add(GTK_CONTAINER(_overlay), _webSurface->widget());
  gtk_widget_show(_webSurface->widget());
  gtk_overlay_add_overlay(GTK_OVERLAY(_overlay), _announcer.widget());
  // It lies over the status view's buttons: clicks go through it.
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(_overlay), _announcer.widget(), TRUE);

  // A back request: Alt+Left, or the mouse's back button, while the app's own view has the focus.
  // GTK 3 gives key events to the focused widget and then to each of its parents: the focused
  // widgets here leave Alt+Left alone, so it reaches the screen.
  _backKeys.reset(gtk_event_controller_key_new(_overlay));
  g_signal_connect(_backKeys.get(), "key-pressed", G_CALLBACK(&HomeScreen::_onBackKey), this);
  _mouseBack.reset(gtk_gesture_multi_press_new(_overlay));
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(_mouseBack.get()), 8);
  g_signal_connect(_mouseBack.get(), "pressed", G_CALLBACK(&HomeScreen::_onBackButton), this);

  g_signal_connect(_overlay, "map", G_CALLBACK(&HomeScreen::_onMap), this);
  _rebuildListener = _root.addRebuildListener([this] {
    _webSurface->state().applyAppearance();
    _webSurface->state().applyTexts();
    _statusShown.reset();
    _compose();
  });
  _compose();
  _state->setUp();
}

// Disposal: the state first (splash, lifecycle, connectivity, keep-awake), then what it drew.
HomeScreen::~HomeScreen() {
  _backKeys.reset();
  _mouseBack.reset();
  _root.removeRebuildListener(_rebuildListener);
  if (_afterPaint != 0) {
    g_signal_handler_disconnect(_frameClock, _afterPaint);
  }
  g_signal_handlers_disconnect_by_data(_overlay, this);
  _state->dispose();
  // The browser's reports find the state gone; then the surface itself goes.
  _state.reset();
  _webSurface.reset();
}

void HomeScreen::_compose() {
  if (!_state || !_webSurface) {
    return;
  }
  const HomeScreenState& state = *_state;
  setHidden(_webSurface->widget(), state.overlayShown(), _webSurfaceRole);
  _setLoadingView(!state.splashDone());
  if (state.error()) {
    _showStatus();
  } else if (_statusView != nullptr) {
    gtk_container_remove(GTK_CONTAINER(_overlay), _statusView);
    _statusView = nullptr;
    _statusShown.reset();
  }
  if (_loadingView != nullptr) {
    gtk_widget_set_visible(_loadingView, !state.error().has_value());
    // Beneath the browser the loading view cannot be seen. Once the mascot has waved (which
    // sounds the chime) it stops drawing there, and stays, for screen readers, until the splash ends.
    gtk_widget_set_child_visible(_loadingView, !(state.browserInFront() && _mascotWaved));
  }
}

void HomeScreen::_showStatus() {
  const LoadError& error = *_state->error();
  const AppLocalizations& texts = _root.localizations();
  if (_statusView != nullptr && _statusShown == error && _statusTexts == &texts) {
    return;
  }
  GtkWidget* view = StatusView::create(
      error, texts, [this] { _state->retry(); }, [this] { _state->goHome(); }, [this] { _state->openUpdatePage(); });
  fill(view);
  if (_statusView != nullptr) {
    gtk_container_remove(GTK_CONTAINER(_overlay), _statusView);
  }
  _statusView = view;
  _statusShown = error;
  _statusTexts = &texts;
  // Below the announcer, above the loading view.
  gtk_overlay_add_overlay(GTK_OVERLAY(_overlay), view);
  gtk_widget_show(view);
  gtk_overlay_reorder_overlay(GTK_OVERLAY(_overlay), _announcer.widget(), -1);
}

void HomeScreen::_setLoadingView(bool shown) {
  const Brightness brightness = _root.theme().brightness;
  if (!shown) {
    if (_loadingView != nullptr) {
      gtk_container_remove(GTK_CONTAINER(_overlay), _loadingView);
      _loadingView = nullptr;
      // The splash never comes back: nothing of the loading screen stays behind it (the decoded
      // logo alone is 5 MB).
      LoadingView::releaseLogo();
    }
    return;
  }
  if (_loadingView != nullptr) {
    LoadingView::update(_loadingView, brightness, _root.localizations());
    return;
  }
  _loadingView = LoadingView::create(brightness, _root.localizations(), [this] {
    _mascotWaved = true;
    _tasks.Spawn(LaunchSound::play());
    _compose();
  });
  fill(_loadingView);
  // The lowest layer, just above the web surface.
  gtk_overlay_add_overlay(GTK_OVERLAY(_overlay), _loadingView);
  gtk_overlay_reorder_overlay(GTK_OVERLAY(_overlay), _loadingView, 0);
  gtk_widget_show(_loadingView);
}

gboolean HomeScreen::_onBackKey(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state, gpointer data) {
  constexpr auto kModifiers =
      static_cast<GdkModifierType>(GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK);
  if (keyval != GDK_KEY_Left || (state & kModifiers) != GDK_MOD1_MASK) {
    return FALSE;
  }
  auto* self = static_cast<HomeScreen*>(data);
  // An update prompt on screen takes the back request itself, and may refuse it.
  if (UpdateDialog::isShowing(GTK_OVERLAY(self->_overlay))) {
    return FALSE;
  }
  self->_state->back();
  return TRUE;
}

void HomeScreen::_onBackButton(GtkGestureMultiPress* gesture, int, double, double, gpointer data) {
  auto* self = static_cast<HomeScreen*>(data);
  if (UpdateDialog::isShowing(GTK_OVERLAY(self->_overlay))) {
    return;
  }
  gtk_gesture_set_state(GTK_GESTURE(gesture), GTK_EVENT_SEQUENCE_CLAIMED);
  self->_state->back();
}

// The first frame that reaches the display after the screen is mapped starts the splash's clock.
void HomeScreen::_onMap(GtkWidget* widget, gpointer data) {
  auto* self = static_cast<HomeScreen*>(data);
  GdkFrameClock* clock = gtk_widget_get_frame_clock(widget);
  if (clock == nullptr || self->_afterPaint != 0) {
    return;
  }
  self->_frameClock = clock;
  self->_afterPaint = g_signal_connect(clock, "after-paint", G_CALLBACK(&HomeScreen::_onAfterPaint), self);
  gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_PAINT);
}

void HomeScreen::_onAfterPaint(GdkFrameClock* clock, gpointer data) {
  auto* self = static_cast<HomeScreen*>(data);
  g_signal_handler_disconnect(clock, self->_afterPaint);
  self->_afterPaint = 0;
  self->_frameClock = nullptr;
  self->_state->firstFrameShown();
}

engine::Task<nlohmann::json> HomeScreen::_googleSignIn() {
  if (!_signIn) {
    _signIn = std::make_unique<AppSignIn>(
        _launcher, [&messenger = _messenger] { return WindowsWebViewState::activateWindow(messenger); });
  }
  LoopbackPage page = LoopbackPage::forLanguage(_root.language());
  // The screen may be gone once the sign-in ends; only the result is used after the wait.
  const std::optional<SignInResult> result = co_await _signIn->signIn(std::move(page));
  co_return AppSignIn::forPage(result);
}

}  // namespace tilvesen
