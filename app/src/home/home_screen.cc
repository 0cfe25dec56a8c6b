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

void setHidden(GtkWidget* widget, bool hidden) {
  gtk_accessible_update_state(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_STATE_HIDDEN, hidden ? TRUE : FALSE, -1);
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
  gtk_widget_add_css_class(_overlay, "tilvesen-screen");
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
          [](LoadErrorKind kind, const AppLocalizations& texts) {
            const StatusText status = statusText(texts, kind);
            return std::string(status.title) + ". " + std::string(status.body);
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
  gtk_overlay_set_child(GTK_OVERLAY(_overlay), _webSurface->widget());
  gtk_overlay_add_overlay(GTK_OVERLAY(_overlay), _announcer.widget());

  // A back request: Alt+Left, or the mouse's back button, while the app's own view has the focus.
  GtkEventController* keys = gtk_shortcut_controller_new();
  gtk_shortcut_controller_add_shortcut(
      GTK_SHORTCUT_CONTROLLER(keys),
      gtk_shortcut_new(gtk_shortcut_trigger_parse_string("<Alt>Left"),
                       gtk_callback_action_new(&HomeScreen::_onBackShortcut, this, nullptr)));
  gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
  gtk_widget_add_controller(_overlay, keys);
  GtkGesture* mouseBack = gtk_gesture_click_new();
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(mouseBack), 8);
  g_signal_connect(mouseBack, "pressed", G_CALLBACK(&HomeScreen::_onBackButton), this);
  gtk_widget_add_controller(_overlay, GTK_EVENT_CONTROLLER(mouseBack));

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
  setHidden(_webSurface->widget(), state.overlayShown());
  _setLoadingView(!state.splashDone());
  if (state.error()) {
    _showStatus();
  } else if (_statusView != nullptr) {
    gtk_overlay_remove_overlay(GTK_OVERLAY(_overlay), _statusView);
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
    gtk_overlay_remove_overlay(GTK_OVERLAY(_overlay), _statusView);
  }
  _statusView = view;
  _statusShown = error;
  _statusTexts = &texts;
  // Below the announcer, above the loading view.
  gtk_overlay_add_overlay(GTK_OVERLAY(_overlay), view);
  gtk_widget_insert_before(_announcer.widget(), _overlay, nullptr);
}

void HomeScreen::_setLoadingView(bool shown) {
  const Brightness brightness = _root.theme().brightness;
  if (!shown) {
    if (_loadingView != nullptr) {
      gtk_overlay_remove_overlay(GTK_OVERLAY(_overlay), _loadingView);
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
  gtk_overlay_add_overlay(GTK_OVERLAY(_overlay), _loadingView);
  gtk_widget_insert_after(_loadingView, _overlay, _webSurface->widget());
}

gboolean HomeScreen::_onBackShortcut(GtkWidget*, GVariant*, gpointer data) {
  auto* self = static_cast<HomeScreen*>(data);
  // An update prompt on screen takes the back request itself, and may refuse it.
  if (UpdateDialog::isShowing(GTK_OVERLAY(self->_overlay))) {
    return FALSE;
  }
  self->_state->back();
  return TRUE;
}

void HomeScreen::_onBackButton(GtkGestureClick* gesture, int, double, double, gpointer data) {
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
