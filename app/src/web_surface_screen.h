#pragma once

#include <gtk/gtk.h>

#include <memory>

#include "engine/binary_messenger.h"
#include "src/app.h"
#include "src/url_launcher.h"
#include "src/windows/windows_web_view.h"

namespace tilvesen {

// The root's screen while there is no home screen: the web surface filling the window. Page states
// go to the root, which applies and saves them; the browser follows the root's theme; a link that
// could not be opened is announced in the page.
class WebSurfaceScreen {
 public:
  WebSurfaceScreen(TilvesenApp& root, engine::BinaryMessenger& messenger, UrlLauncher& launcher);
  ~WebSurfaceScreen();
  WebSurfaceScreen(const WebSurfaceScreen&) = delete;
  WebSurfaceScreen& operator=(const WebSurfaceScreen&) = delete;

  GtkWidget* widget() const { return _view->widget(); }
  WindowsWebViewState& state() { return _view->state(); }

 private:
  WebSurfaceCallbacks _callbacks();

  TilvesenApp& _root;
  WebSurfaceController* _controller = nullptr;
  std::unique_ptr<WindowsWebView> _view;
  int _rebuildListener = 0;
};

}  // namespace tilvesen
