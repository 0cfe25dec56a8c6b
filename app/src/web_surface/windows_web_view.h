#pragma once

#include <gtk/gtk.h>

#include <memory>

#include "engine/gobject_ptr.h"
#include "src/web_surface/windows_web_view_state.h"

namespace tilvesen {

// The web surface on screen: an empty placeholder that fills the space it is given and draws
// nothing, because the page is drawn by the runner's browser above the app's view. Its state is
// attached while the view exists and creates the browser after the first frame that contains the
// view has been drawn.
class WindowsWebView {
 public:
  WindowsWebView(WindowsWebViewState::Environment environment, WebSurfaceCallbacks callbacks);
  ~WindowsWebView();
  WindowsWebView(const WindowsWebView&) = delete;
  WindowsWebView& operator=(const WindowsWebView&) = delete;

  GtkWidget* widget() const { return _placeholder.get(); }
  WindowsWebViewState& state() { return *_state; }

 private:
  static void _onMap(GtkWidget* widget, gpointer self);
  static void _onAfterPaint(GdkFrameClock* clock, gpointer self);
  void _stopWaiting();

  engine::GObjectPtr<GtkWidget> _placeholder;
  std::unique_ptr<WindowsWebViewState> _state;
  engine::GObjectPtr<GdkFrameClock> _clock;
  gulong _paintHandler = 0;
};

}  // namespace tilvesen
