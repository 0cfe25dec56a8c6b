/*
 * Holds off the desktop's idle state through a single GtkApplication inhibit cookie. Turning it on
 * finds a window, asks that window's application for the inhibition and stores the cookie with a
 * reference to the application; turning it off, which the destructor also does, gives both back.
 */
#include "src/wake_lock.h"

namespace tilvesen {

DesktopWakeLock::DesktopWakeLock(GtkWidget* anchor) : _anchor(anchor) {
  if (_anchor != nullptr) {
    // GObject sets _anchor to null when the widget goes away, so _window() can test it. The
    // destructor must drop this registration, or GObject would later write into freed memory.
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
  if (_anchor != nullptr && GTK_IS_WINDOW(gtk_widget_get_root(_anchor))) {
    return GTK_WINDOW(gtk_widget_get_root(_anchor));
  }
  auto* application =
      GTK_IS_APPLICATION(g_application_get_default()) ? GTK_APPLICATION(g_application_get_default()) : nullptr;
  GList* windows = application != nullptr ? gtk_application_get_windows(application) : nullptr;
  return windows != nullptr ? GTK_WINDOW(windows->data) : nullptr;
}

bool DesktopWakeLock::enable(bool on) {
  if (!on) {
    if (_cookie != 0 && _application != nullptr) {
      gtk_application_uninhibit(_application, _cookie);
      g_object_unref(_application);
    }
    _cookie = 0;
    _application = nullptr;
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
  // The reference keeps the application alive until enable(false) hands the cookie back to it.
  _application = GTK_APPLICATION(g_object_ref(application));
  return true;
}

}  // namespace tilvesen
