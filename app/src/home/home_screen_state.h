#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/alive_guard.h"
#include "engine/task.h"
#include "l10n/app_localizations.h"
#include "src/home/app_lifecycle.h"
#include "src/home/connectivity_watcher.h"
#include "src/home/keep_awake.h"
#include "src/home/load_error.h"
#include "src/home/splash_gate.h"
#include "src/core/timers.h"
#include "src/update/update_check.h"
#include "src/core/url_launcher.h"
#include "src/web_surface/web_surface.h"

namespace tilvesen {

// The home screen's decisions: which of loading, website or status is shown, what is announced,
// what a retry loads, when an update check runs. Drawing is left to its owner, told by `rebuild`.
class HomeScreenState {
 public:
  using LocalClock = std::function<std::chrono::system_clock::time_point()>;

  // Everything from around the screen, so that its logic runs with fakes.
  struct Parts {
    AppLifecycle& lifecycle;
    UrlLauncher& launcher;
    std::unique_ptr<WakeLock> wakeLock;
    std::unique_ptr<ConnectivityMonitor> connectivity;
    // The splash gate's time: monotonic, with its timers.
    Clock clock;
    Timers& timers;
    // The local time, for how long the app was hidden.
    LocalClock localNow;
    // The texts in force.
    std::function<const AppLocalizations&()> texts;
    // A status screen as it reads: its title, ". ", its explanation and its code line.
    std::function<std::string(const LoadError&, const AppLocalizations&)> statusAnnouncement;
    // Speaks through the desktop's screen reader; `rightToLeft` is the language's direction.
    std::function<void(const std::string& text, bool rightToLeft)> announceToSystem;
    // Starts an update check; the callback covers the browser for its prompt.
    std::function<engine::Task<void>(UpdateCheck::PromptCallback onPrompt)> runUpdateCheck;
    // Asks the runner to have the chime ready.
    std::function<void()> prepareChime;
    // The fields that decide what is drawn changed.
    std::function<void()> rebuild;
  };

  // An address of the runtime's vendor; see `_openUpdatePage`.
  static constexpr const char* kWebView2Download = "https://developer.microsoft.com/microsoft-edge/webview2/";
  static constexpr std::chrono::hours kUpdateAfterHidden{24};

  explicit HomeScreenState(Parts parts);
  ~HomeScreenState();
  HomeScreenState(const HomeScreenState&) = delete;
  HomeScreenState& operator=(const HomeScreenState&) = delete;

  // Starts the device services and the lifecycle listener; then `dispose` stops them in reverse.
  void setUp();
  void dispose();
  // The first frame of the screen reached the display: the splash's minimum time counts from here.
  void firstFrameShown();

  // What the web surface reports, wired to the handlers below; `onPageState` is passed through.
  WebSurfaceCallbacks callbacks(std::function<void(const PageState&)> onPageState);

  bool mounted() const { return _mounted; }
  const std::optional<LoadError>& error() const { return _error; }
  bool splashDone() const { return _splashDone; }
  bool offline() const { return _offline; }
  // An overlay shows, so the web surface is hidden from accessibility.
  bool overlayShown() const { return _error.has_value() || !_splashDone; }
  // The browser lies in front of the screen, uncovered: a navigation has started in it and no
  // error covers it. Whatever the screen draws beneath it then cannot be seen.
  bool browserInFront() const { return _browserStarted && !_error.has_value(); }

  // The status view's actions and the back request.
  void retry() { _retry(); }
  void goHome() { _goHome(); }
  void openUpdatePage() { _tasks.Spawn(_openUpdatePage()); }
  void back() { _tasks.Spawn(_onBack()); }

 private:
  void _setError(std::optional<LoadError> error);
  engine::Task<void> _announce(std::string text, bool viaPage);
  void _notice(const std::string& text);
  void _onLoadStarted();
  void _onLoadFinished();
  void _onLoadFailed(LoadError error);
  void _retry();
  void _goHome();
  engine::Task<void> _openUpdatePage();
  engine::Task<void> _onBack();
  void _onConnectivityChanged(bool online, bool initial);
  void _maybeCheckUpdate();
  engine::Task<void> _coverForPrompt(bool covered);
  void _onSplashDone();
  void _onShow();
  void _command(engine::Task<void> command);
  void _speak(std::string text, bool viaPage) { _tasks.Spawn(_announce(std::move(text), viaPage)); }

  Parts _parts;
  WebSurfaceController* _web = nullptr;
  std::optional<LoadError> _error;
  bool _splashDone = false;
  bool _browserStarted = false;
  bool _offline = false;
  bool _mounted = true;
  bool _updateDue = true;
  std::optional<std::chrono::system_clock::time_point> _hiddenAt;
  KeepAwake _keepAwake;
  std::unique_ptr<ConnectivityWatcher> _connectivity;
  std::unique_ptr<HideShowListener> _lifecycle;
  SplashGate _splash;
  engine::AliveGuard _alive;
  // Declared last: its tasks go first, before the state they use.
  engine::TaskScope _tasks;
};

}  // namespace tilvesen
