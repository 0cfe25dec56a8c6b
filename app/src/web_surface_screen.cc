/*
 * Connects the web view to the app's root. The view's state reads theme and texts from the root
 * through lambdas at the moment of use, page states go straight to the root's callback, and a
 * rebuild listener lets the browser follow the theme. The controller is null until onCreated
 * delivers it.
 */
#include "src/web_surface_screen.h"

namespace tilvesen {

WebSurfaceScreen::WebSurfaceScreen(TilvesenApp& root, engine::BinaryMessenger& messenger, UrlLauncher& launcher)
    : _root(root) {
  WindowsWebViewState::Environment environment{
      .messenger = messenger,
      .preferences = root.preferences(),
      .launcher = launcher,
      .brightness = [&root] { return root.theme().brightness; },
      .localizations = [&root]() -> const AppLocalizations& { return root.localizations(); },
  };
  _view = std::make_unique<WindowsWebView>(std::move(environment), _callbacks());
  // Registered last because the listener uses _view; the destructor removes it before the view
  // goes.
  _rebuildListener = root.addRebuildListener([this] { _view->state().applyAppearance(); });
}

WebSurfaceScreen::~WebSurfaceScreen() {
  _root.removeRebuildListener(_rebuildListener);
  _view.reset();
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
            // A notice that arrives before the browser was created is dropped.
            if (_controller != nullptr) {
              engine::Spawn([](engine::Task<bool> spoken) -> engine::Task<void> { co_await spoken; }(
                  _controller->announce(notice)));
            }
          },
  };
}

}  // namespace tilvesen
