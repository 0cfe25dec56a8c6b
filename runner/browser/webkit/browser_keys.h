// The browser's keys while the page has the focus: reload, zoom, back and forward, print, find, and the
// mouse's back and forward buttons and Ctrl with the wheel. The engine has none of these built in.
// Keys are taken after the page, so that a key the page handles stays the page's; back and
// forward, the buttons and the wheel come before it.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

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
  // On the view, ahead of the engine's own handlers: the keys taken before the page, the buttons
  // and the wheel.
  static gboolean OnEventBeforePage(GtkWidget*, GdkEvent* event, gpointer self);
  // On the container: a key the page left unhandled comes back here.
  static gboolean OnKeyAfterPage(GtkWidget*, GdkEventKey* event, gpointer self);
  bool OnScroll(const GdkEventScroll& scroll);
  void Zoom(double level);

  GtkWidget* container_;
  WebKitWebView* view_;
  BrowserPage& page_;
  std::function<bool()> find_;
  guint taken_button_ = 0;  // the button whose press ran a command, until its release
  double wheel_steps_ = 0;  // a smooth wheel's part of a step, with Ctrl held
};

}  // namespace tilvesen::browser
