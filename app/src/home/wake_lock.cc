#include "src/home/wake_lock.h"

namespace tilvesen {

DesktopWakeLock::DesktopWakeLock(GtkWidget* anchor) : _anchor(anchor) {
  if (_anchor != nullptr) {
    g_object_add_weak_pointer(G_OBJECT(_anchor), reinterpret_cast<gpointer*>(&_anchor));
  }
}

DesktopWakeLock::~DesktopWakeLock() {
  enable(false);
  if (_anchor != nullptr) {
    g_object_remove_weak_pointer(G_OBJECT(_anchor), reinterpret_cast<gpointer*>(&_anchor));
  }
}

// The anchor's window once it is in one; before that the application's only window.
GtkWindow* DesktopWakeLock::_window() const {
  if (GtkWidget* toplevel = _anchor != nullptr ? gtk_widget_get_toplevel(_anchor) : nullptr; GTK_IS_WINDOW(toplevel)) {
    return GTK_WINDOW(toplevel);
  }
  auto* application =
      GTK_IS_APPLICATION(g_application_get_default()) ? GTK_APPLICATION(g_application_get_default()) : nullptr;
  GList* windows = application != nullptr ? gtk_application_get_windows(application) : nullptr;
  return windows != nullptr ? GTK_WINDOW(windows->data) : nullptr;
}

// A shut-down GtkApplication can no longer take an inhibition back (it crashes), and the window
// may outlive it: let go while it still can. This runs before the application's own shutdown.
void DesktopWakeLock::_onShutdown(GApplication*, gpointer self) { static_cast<DesktopWakeLock*>(self)->enable(false); }

bool DesktopWakeLock::enable(bool on) {
  if (!on) {
    if (_cookie != 0 && _application) {
      g_signal_handler_disconnect(_application.get(), _shutdownHandler);
      gtk_application_uninhibit(_application.get(), _cookie);
      _application.reset();
    }
    _cookie = 0;
    _shutdownHandler = 0;
    return true;
  }
  if (_cookie != 0) {
    return true;
  }
  GtkWindow* window = _window();
  GtkApplication* application = window != nullptr ? gtk_window_get_application(window) : nullptr;
  if (application == nullptr) {
    return false;
  }
  _cookie = gtk_application_inhibit(application, window, GTK_APPLICATION_INHIBIT_IDLE, kReason);
  if (_cookie == 0) {
    return false;
  }
  _application = engine::RefObject(application);
  _shutdownHandler = g_signal_connect(application, "shutdown", G_CALLBACK(&DesktopWakeLock::_onShutdown), this);
  return true;
}

}  // namespace tilvesen
