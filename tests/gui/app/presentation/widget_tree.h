#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <vector>

namespace tilvesen::testing {

// Every child of `widget`, internal ones included, in the order its container gives them.
inline std::vector<GtkWidget*> childrenOf(GtkWidget* widget) {
  std::vector<GtkWidget*> children;
  if (GTK_IS_CONTAINER(widget)) {
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget* child, gpointer data) { static_cast<std::vector<GtkWidget*>*>(data)->push_back(child); },
        &children);
  }
  return children;
}

inline GtkWidget* firstChild(GtkWidget* widget) {
  const std::vector<GtkWidget*> children = childrenOf(widget);
  return children.empty() ? nullptr : children.front();
}

inline bool hasCssClass(GtkWidget* widget, const char* name) {
  return gtk_style_context_has_class(gtk_widget_get_style_context(widget), name);
}

// `widget`, with any layout its window still owes done now, as the next frame would do it: GTK 3
// draws nothing that waits for one (the scrolled window's scrollbars animate their first showing).
inline GtkWidget* laidOut(GtkWidget* widget) {
  if (GtkWidget* window = gtk_widget_get_toplevel(widget); gtk_widget_is_toplevel(window)) {
    gtk_container_check_resize(GTK_CONTAINER(window));
  }
  return widget;
}

struct Bounds {
  int x;
  int y;
  int width;
  int height;
};

// Where `widget` lies in the coordinates of `other`.
inline std::optional<Bounds> boundsIn(GtkWidget* widget, GtkWidget* other) {
  int x = 0;
  int y = 0;
  if (!gtk_widget_translate_coordinates(widget, other, 0, 0, &x, &y)) {
    return std::nullopt;
  }
  return Bounds{x, y, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget)};
}

}  // namespace tilvesen::testing
