#pragma once

#include <gdk/gdkx.h>
#include <glib.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace tilvesen::testing {

// Real key presses and clicks through the X server, as a user would make them. The tests that use
// these run alone on the display.
inline bool xdotool(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "xdotool");
  std::vector<char*> argv;
  for (std::string& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  int status = 0;
  return g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, nullptr, &status,
                      nullptr) &&
         g_spawn_check_wait_status(status, nullptr);
}

inline std::string windowId(GtkWidget* widget) {
  GdkWindow* window = gtk_widget_get_window(gtk_widget_get_toplevel(widget));
  return std::to_string(gdk_x11_window_get_xid(window));
}

// Clicks `widget` at (x, y) of its own coordinates (its centre when negative).
inline bool clickOn(GtkWidget* widget, double x = -1, double y = -1, int button = 1) {
  GtkWidget* window = gtk_widget_get_toplevel(widget);
  if (x < 0 || y < 0) {
    x = gtk_widget_get_allocated_width(widget) / 2.0;
    y = gtk_widget_get_allocated_height(widget) / 2.0;
  }
  // The test windows have no decorations: the window's coordinates are the X window's.
  int outX = 0;
  int outY = 0;
  if (!gtk_widget_translate_coordinates(widget, window, static_cast<int>(x), static_cast<int>(y), &outX, &outY)) {
    return false;
  }
  return xdotool({"mousemove", "--window", windowId(widget), std::to_string(outX), std::to_string(outY), "click",
                  std::to_string(button)});
}

// Types keys (xdotool's names: "Escape", "alt+Left", "Return") into the window of `widget`; with
// no window manager the keyboard goes to the window under the pointer.
inline bool typeInto(GtkWidget* widget, const std::string& keys) {
  GtkWidget* window = gtk_widget_get_toplevel(widget);
  return xdotool({"mousemove", "--window", windowId(widget), std::to_string(gtk_widget_get_allocated_width(window) / 2),
                  "2", "key", "--delay", "30", keys});
}

}  // namespace tilvesen::testing
