#include "src/web_surface_screen.h"

namespace tilvesen {

WebSurfaceScreen::WebSurfaceScreen(TilvesenApp& root, engine::BinaryMessenger& messenger, UrlLauncher& launcher)
    : _root(root), _messenger(messenger), _launcher(launcher) {
  WindowsWebViewState::Environment environment{
      .messenger = messenger,
      .preferences = root.preferences(),
      .launcher = launcher,
      .brightness = [&root] { return root.theme().brightness; },
      .localizations = [&root]() -> const AppLocalizations& { return root.localizations(); },
  };
  _view = std::make_unique<WindowsWebView>(std::move(environment), _callbacks());
  _view->state().setGoogleSignIn([this] { return _googleSignIn(); });
  _rebuildListener = root.addRebuildListener([this] { _view->state().applyAppearance(); });
}

WebSurfaceScreen::~WebSurfaceScreen() {
  _root.removeRebuildListener(_rebuildListener);
  _view.reset();
  _signIn.reset();
}

engine::Task<nlohmann::json> WebSurfaceScreen::_googleSignIn() {
  if (!_signIn) {
    _signIn = std::make_unique<AppSignIn>(
        _launcher, [&messenger = _messenger] { return WindowsWebViewState::activateWindow(messenger); });
  }
  LoopbackPage page = LoopbackPage::forLanguage(_root.language());
  // This screen may be gone once the sign-in ends; only the result is used after the wait.
  const std::optional<SignInResult> result = co_await _signIn->signIn(std::move(page));
  co_return AppSignIn::forPage(result);
}

WebSurfaceCallbacks WebSurfaceScreen::_callbacks() {
  return WebSurfaceCallbacks{
      .onCreated = [this](WebSurfaceController& controller) { _controller = &controller; },
      // Loads, failures and the loading overlay are the home screen's, which takes this screen's place.
      .onLoadStarted = [] {},
      .onLoadFinished = [] {},
      .onLoadFailed = [](const LoadError&) {},
      .onPageState = _root.onPageState(),
      .onNotice =
          [this](const std::string& notice) {
            if (_controller != nullptr) {
              engine::Spawn([](engine::Task<bool> spoken) -> engine::Task<void> { co_await spoken; }(
                  _controller->announce(notice)));
            }
          },
  };
}

}  // namespace tilvesen
