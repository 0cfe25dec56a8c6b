#pragma once

#include <gtk/gtk.h>

#include "engine/gobject_ptr.h"

namespace tilvesen {

// Keeps the display on, or lets the desktop's idle rules apply again.
class WakeLock {
 public:
  virtual ~WakeLock() = default;
  // True when the desktop carried out the request.
  virtual bool enable(bool on) = 0;
};

// The desktop's idle inhibition for the app's window (the session manager or the portal, through
// GtkApplication). Released when destroyed, or when the application shuts down first.
class DesktopWakeLock : public WakeLock {
 public:
  // `anchor` is a widget of the app's window; it may not be in a window yet.
  explicit DesktopWakeLock(GtkWidget* anchor);
  ~DesktopWakeLock() override;
  DesktopWakeLock(const DesktopWakeLock&) = delete;
  DesktopWakeLock& operator=(const DesktopWakeLock&) = delete;

  bool enable(bool on) override;

  static constexpr const char* kReason = "Tilvesen is showing";

 private:
  GtkWindow* _window() const;
  static void _onShutdown(GApplication* application, gpointer self);

  GtkWidget* _anchor;
  engine::GObjectPtr<GtkApplication> _application;  // the one that holds the cookie
  gulong _shutdownHandler = 0;
  guint _cookie = 0;
};

}  // namespace tilvesen
