/*
 * Holds back the browser until its place in the window has been painted once. Mapping the
 * placeholder finds its frame clock, and the clock's next after-paint signal ends the wait and
 * calls the state's create(). The constructor attaches the state before it connects the map
 * handler, because create() does nothing on a detached state.
 */
#include "src/web_surface/windows_web_view.h"

namespace tilvesen {

WindowsWebView::WindowsWebView(WindowsWebViewState::Environment environment, WebSurfaceCallbacks callbacks)
    : _placeholder(GTK_WIDGET(g_object_ref_sink(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)))),
      _state(std::make_unique<WindowsWebViewState>(std::move(environment), std::move(callbacks))) {
  gtk_widget_set_name(_placeholder.get(), "web-surface");
  gtk_widget_set_hexpand(_placeholder.get(), TRUE);
  gtk_widget_set_vexpand(_placeholder.get(), TRUE);
  gtk_widget_set_can_focus(_placeholder.get(), FALSE);
  _state->attach();
  g_signal_connect(_placeholder.get(), "map", G_CALLBACK(&WindowsWebView::_onMap), this);
}

WindowsWebView::~WindowsWebView() {
  // Both signal connections carry a bare `this`, so they are cut before the state they would reach
  // is destroyed.
  _stopWaiting();
  g_signal_handlers_disconnect_by_data(_placeholder.get(), this);
  _state.reset();
  _placeholder.reset();
}

void WindowsWebView::_onMap(GtkWidget* widget, gpointer data) {
  auto* self = static_cast<WindowsWebView*>(data);
  // Without the second test, another map during the wait would connect a second paint handler and
  // overwrite the first one's id.
  if (self->_state->created() || self->_paintHandler != 0) {
    return;
  }
  GdkFrameClock* clock = gtk_widget_get_frame_clock(widget);
  if (clock == nullptr) {
    return;
  }
  self->_clock = engine::RefObject(clock);
  self->_paintHandler = g_signal_connect(clock, "after-paint", G_CALLBACK(&WindowsWebView::_onAfterPaint), self);
  // A frame that contains the view is drawn soon.
  gtk_widget_queue_draw(widget);
}

void WindowsWebView::_onAfterPaint(GdkFrameClock*, gpointer data) {
  auto* self = static_cast<WindowsWebView*>(data);
  self->_stopWaiting();
  self->_state->create();
}

void WindowsWebView::_stopWaiting() {
  if (_clock) {
    g_signal_handler_disconnect(_clock.get(), _paintHandler);
    _clock.reset();
    _paintHandler = 0;
  }
}

}  // namespace tilvesen
