// The browser's keys while the page has the focus: reload, zoom, back and forward, print, find, and the
// mouse's back and forward buttons and Ctrl with the wheel. The engine has none of these built in.
// Keys are taken after the page, so that a key the page handles stays the page's; back and
// forward, the buttons and the wheel come before it.
#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "browser/webkit/key_commands.h"

namespace tilvesen::browser {

class BrowserPage;

class BrowserKeys final {
 public:
  // `container` holds the page's view; both outlive this. `find` opens the find bar and says
  // whether it could.
  BrowserKeys(GtkWidget* container, BrowserPage& page, std::function<bool()> find);
  ~BrowserKeys();
  BrowserKeys(const BrowserKeys&) = delete;
  BrowserKeys& operator=(const BrowserKeys&) = delete;

  // Carries out `command` when the page's settings allow it; false when it is not carried out.
  bool Run(KeyCommand command);

 private:
  static gboolean OnKeyPressed(GtkEventControllerKey*, guint keyval, guint keycode,
                               GdkModifierType state, gpointer self);
  static void OnButtonPressed(GtkGestureClick*, int, double, double, gpointer self);
  static gboolean OnScroll(GtkEventControllerScroll*, double dx, double dy, gpointer self);
  void Zoom(double level);

  GtkWidget* container_;
  BrowserPage& page_;
  std::function<bool()> find_;
  GtkEventController* keys_;  // owned by the container
  GtkEventController* keys_before_page_;
  GtkEventController* buttons_;
  GtkEventController* wheel_;
};

}  // namespace tilvesen::browser
