#pragma once

#include <gdk/x11/gdkx.h>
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
  GdkSurface* surface = gtk_native_get_surface(gtk_widget_get_native(widget));
  return std::to_string(gdk_x11_surface_get_xid(surface));
}

// Clicks `widget` at (x, y) of its own coordinates (its centre when negative).
inline bool clickOn(GtkWidget* widget, double x = -1, double y = -1, int button = 1) {
  GtkNative* native = gtk_widget_get_native(widget);
  if (x < 0 || y < 0) {
    x = gtk_widget_get_width(widget) / 2.0;
    y = gtk_widget_get_height(widget) / 2.0;
  }
  graphene_point_t in = GRAPHENE_POINT_INIT(static_cast<float>(x), static_cast<float>(y));
  graphene_point_t out;
  if (!gtk_widget_compute_point(widget, GTK_WIDGET(native), &in, &out)) {
    return false;
  }
  double dx = 0, dy = 0;
  gtk_native_get_surface_transform(native, &dx, &dy);
  return xdotool({"mousemove", "--window", windowId(widget), std::to_string(static_cast<int>(out.x + dx)),
                  std::to_string(static_cast<int>(out.y + dy)), "click", std::to_string(button)});
}

// Types keys (xdotool's names: "Escape", "alt+Left", "Return") into the window of `widget`; with
// no window manager the keyboard goes to the window under the pointer.
inline bool typeInto(GtkWidget* widget, const std::string& keys) {
  GtkWidget* window = GTK_WIDGET(gtk_widget_get_native(widget));
  return xdotool({"mousemove", "--window", windowId(widget), std::to_string(gtk_widget_get_width(window) / 2), "2",
                  "key", "--delay", "30", keys});
}

}  // namespace tilvesen::testing
