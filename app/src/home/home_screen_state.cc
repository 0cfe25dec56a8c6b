/*
 * Keeps the error, splash, offline and update flags the screen is drawn from, and changes them as
 * the browser, the connectivity watcher, the lifecycle listener and the splash gate report.
 * Commands go back to the browser through _web, which stays null until onCreated has run, so its
 * users check it first. Finished loads, the end of the splash and a return from hiding all meet in
 * _maybeCheckUpdate. The report handlers return early once dispose has cleared _mounted.
 */
#include "src/home/home_screen_state.h"

#include <utility>

#include "src/web_surface/web_config.h"

namespace tilvesen {

// _parts is declared first, so the members after it are built from the stored parts, not from the
// emptied argument.
HomeScreenState::HomeScreenState(Parts parts)
    : _parts(std::move(parts)),
      _keepAwake(_parts.lifecycle, std::move(_parts.wakeLock)),
      _splash([this] { _onSplashDone(); }, _parts.clock, _parts.timers) {}

HomeScreenState::~HomeScreenState() {
  dispose();
  _alive.revoke();
}

void HomeScreenState::setUp() {
  _keepAwake.start();
  // The monitor is moved out of _parts, so setUp can run only once.
  _connectivity = std::make_unique<ConnectivityWatcher>(
      [this](bool online, bool initial) { _onConnectivityChanged(online, initial); }, std::move(_parts.connectivity));
  _connectivity->start();
  _lifecycle = std::make_unique<HideShowListener>(
      _parts.lifecycle, [this] { _hiddenAt = _parts.localNow(); }, [this] { _onShow(); });
  if (_parts.prepareChime) {
    _parts.prepareChime();
  }
}

void HomeScreenState::dispose() {
  if (!_mounted) {
    return;
  }
  _mounted = false;
  _splash.dispose();
  _lifecycle.reset();
  if (_connectivity) {
    _connectivity->dispose();
  }
  _keepAwake.dispose();
}

void HomeScreenState::firstFrameShown() {
  if (_mounted) {
    _splash.shown();
  }
}

WebSurfaceCallbacks HomeScreenState::callbacks(std::function<void(const PageState&)> onPageState) {
  // The web surface may report after this state is gone; such reports reach nobody.
  auto with = [this, alive = _alive.token()](auto action) {
    // Each callback carries its own copy of the token and tests it before touching this.
    return [this, alive, action](auto&&... args) {
      if (alive) {
        action(*this, args...);
      }
    };
  };
  return WebSurfaceCallbacks{
      .onCreated = with([](HomeScreenState& state, WebSurfaceController& controller) { state._web = &controller; }),
      .onLoadStarted = with([](HomeScreenState& state) { state._onLoadStarted(); }),
      .onLoadFinished = with([](HomeScreenState& state) { state._onLoadFinished(); }),
      .onLoadFailed = with([](HomeScreenState& state, const LoadError& error) { state._onLoadFailed(error); }),
      .onPageState = std::move(onPageState),
      .onNotice = with([](HomeScreenState& state, const std::string& text) { state._notice(text); }),
  };
}

// Commands to the browser are not awaited; each is sent at once, in the order given.
void HomeScreenState::_command(engine::Task<void> command) { _tasks.Spawn(std::move(command)); }

void HomeScreenState::_setError(std::optional<LoadError> error) {
  const std::optional<LoadError> previous = std::move(_error);
  _error = std::move(error);
  if (_parts.rebuild) {
    _parts.rebuild();
  }
  // Going from no error to no error sends the browser nothing; setting, replacing or clearing one
  // does.
  if (_web != nullptr && (_error.has_value() || previous.has_value())) {
    _command(_web->setCovered(_error.has_value()));
  }
  if (!_error) {
    return;
  }
  // A repeated failure of the same kind is redrawn but not spoken again, so failing retries don't
  // repeat the announcement.
  if (previous && previous->kind() == _error->kind()) {
    return;
  }
  _speak(_parts.statusAnnouncement(*_error, _parts.texts()), false);
}

engine::Task<void> HomeScreenState::_announce(std::string text, bool viaPage) {
  if (viaPage) {
    bool spoken = false;
    if (_web != nullptr) {
      try {
        spoken = co_await _web->announce(text);
      } catch (...) {
        spoken = false;
      }
    }
    if (spoken) {
      co_return;
    }
  }
  // The page did not speak the text, or was not asked to. The state may have been disposed during
  // the wait above, so _mounted is checked here.
  if (!_mounted || !_parts.announceToSystem) {
    co_return;
  }
  _parts.announceToSystem(text, _parts.texts().languageCode() == "ar");
}

void HomeScreenState::_notice(const std::string& text) {
  if (_mounted) {
    _speak(text, true);
  }
}

void HomeScreenState::_onLoadStarted() {
  if (!_mounted) {
    return;
  }
  _splash.loadStarted();
  // Only this kind is cleared as soon as a load starts; other errors stay up until a load
  // finishes.
  if (_error && _error->kind() == LoadErrorKind::webViewOutdated) {
    _setError(std::nullopt);
  }
  if (!_browserStarted) {
    _browserStarted = true;
    if (_parts.rebuild) {
      _parts.rebuild();
    }
  }
}

void HomeScreenState::_onLoadFinished() {
  if (!_mounted) {
    return;
  }
  // The error has to go before the update check below, which refuses to run while one is set.
  if (_error) {
    _setError(std::nullopt);
  }
  _splash.loadFinished();
  _maybeCheckUpdate();
}

void HomeScreenState::_onLoadFailed(LoadError error) {
  if (!_mounted) {
    return;
  }
  // A network failure while the watcher says offline is shown as offline; failures of other kinds
  // keep their own.
  if (_offline && isNetwork(error.kind())) {
    error = error.withKind(LoadErrorKind::offline);
  }
  _setError(std::move(error));
}

void HomeScreenState::_retry() {
  // The address is copied first because _setError clears the error that holds it.
  const std::optional<std::string> url = _error ? _error->url() : std::nullopt;
  _setError(std::nullopt);
  if (_web == nullptr) {
    return;
  }
  // The failed address is loaded again only if isTrustedPage accepts it; otherwise the home page
  // is loaded.
  _command(_web->load(WebConfig::isTrustedPage(url) ? *url : WebConfig::home()));
}

void HomeScreenState::_goHome() {
  _setError(std::nullopt);
  if (_web != nullptr) {
    _command(_web->load(WebConfig::home()));
  }
}

// The status that offers this page comes from a missing browser runtime, which cannot happen on
// Linux while WebKitGTK is linked into the program; the address stays the vendor's.
engine::Task<void> HomeScreenState::_openUpdatePage() {
  bool opened = false;
  try {
    std::string address = kWebView2Download;
    opened = co_await _parts.launcher.launch(std::move(address));
  } catch (...) {
    opened = false;
  }
  if (!opened && _mounted) {
    _notice(std::string(_parts.texts().linkOpenFailedNotice()));
  }
}

// On the desktop a back request is Alt+Left or the mouse's back button while the app's own view has
// the focus. Leaving the app does nothing here: no one expects a back key to quit a desktop program.
engine::Task<void> HomeScreenState::_onBack() {
  if (_web == nullptr) {
    co_return;
  }
  bool canGoBack = false;
  try {
    canGoBack = co_await _web->canGoBack();
  } catch (...) {
    canGoBack = false;
  }
  // The answer arrived after a wait, so the state is checked again before anything is changed.
  if (!canGoBack || !_mounted || _web == nullptr) {
    co_return;
  }
  if (_error) {
    _setError(std::nullopt);
  }
  _command(_web->goBack());
}

void HomeScreenState::_onConnectivityChanged(bool online, bool initial) {
  if (!_mounted) {
    return;
  }
  // Set before the initial return, so a first report of offline already affects how later load
  // failures are classified.
  _offline = !online;
  if (_parts.rebuild) {
    _parts.rebuild();
  }
  if (initial) {
    return;
  }
  const AppLocalizations& texts = _parts.texts();
  // Back online with a network error showing, the page is reloaded without a user's retry. The
  // notice goes to the system, not the page, as the page is covered and about to be replaced.
  if (online && _error && isNetwork(_error->kind())) {
    _speak(std::string(texts.connectionBackReloadingNotice()), false);
    _retry();
    return;
  }
  // With another error on screen, a connection change is not announced.
  if (_error) {
    return;
  }
  _speak(std::string(online ? texts.connectionBackNotice() : texts.connectionLostNotice()), true);
}

void HomeScreenState::_maybeCheckUpdate() {
  // _updateDue starts true, so the first check waits for the splash to end. An error only
  // postpones it: the flag stays set, and the next finished load tries again.
  if (!_updateDue || !_splashDone || _error || !_parts.runUpdateCheck) {
    return;
  }
  _updateDue = false;
  _tasks.Spawn(_parts.runUpdateCheck([this](bool covered) { return _coverForPrompt(covered); }));
}

engine::Task<void> HomeScreenState::_coverForPrompt(bool covered) {
  if (_web == nullptr) {
    co_return;
  }
  // When the prompt closes while an error is showing, the browser must stay covered: false || true
  // is still true.
  co_await _web->setCovered(covered || _error.has_value());
}

void HomeScreenState::_onSplashDone() {
  if (!_mounted) {
    return;
  }
  _splashDone = true;
  if (_parts.rebuild) {
    _parts.rebuild();
  }
  _maybeCheckUpdate();
}

void HomeScreenState::_onShow() {
  // Hidden for 23 hours does nothing; at exactly 24 hours a new check falls due. It still passes
  // through the conditions in _maybeCheckUpdate, so it may start later.
  if (!_mounted || !_hiddenAt || _parts.localNow() - *_hiddenAt < kUpdateAfterHidden) {
    return;
  }
  _updateDue = true;
  _maybeCheckUpdate();
}

}  // namespace tilvesen
