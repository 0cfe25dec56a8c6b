#include "browser/webkit/focus_bin.h"

struct _TilvesenFocusBin {
  GtkBin parent_instance;
  tilvesen::browser::FocusLeaving leaving;
  void* data;
};

G_DECLARE_FINAL_TYPE(TilvesenFocusBin, tilvesen_focus_bin, TILVESEN, FOCUS_BIN, GtkBin)
G_DEFINE_TYPE(TilvesenFocusBin, tilvesen_focus_bin, GTK_TYPE_BIN)

static gboolean tilvesen_focus_bin_focus(GtkWidget* widget, GtkDirectionType direction) {
  using tilvesen::browser::MoveFocusReason;
  auto* bin = TILVESEN_FOCUS_BIN(widget);
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
  if (child == nullptr) {
    return FALSE;
  }
  const bool tab = direction == GTK_DIR_TAB_FORWARD || direction == GTK_DIR_TAB_BACKWARD;
  // The page hands the focus on to the window once it has run out of
  // elements; with the focus still inside, that is the focus leaving.
  if (tab && gtk_container_get_focus_child(GTK_CONTAINER(widget)) != nullptr &&
      bin->leaving != nullptr) {
    const MoveFocusReason reason =
        direction == GTK_DIR_TAB_FORWARD ? MoveFocusReason::Next : MoveFocusReason::Previous;
    return bin->leaving(reason, bin->data) ? TRUE : FALSE;
  }
  return gtk_widget_child_focus(child, direction);
}

// Keys come here after the page has left them unhandled.
static gboolean tilvesen_focus_bin_key_press(GtkWidget* widget, GdkEventKey* event) {
  if (event->keyval == GDK_KEY_Tab || event->keyval == GDK_KEY_ISO_Left_Tab ||
      event->keyval == GDK_KEY_KP_Tab) {
    return TRUE;
  }
  return GTK_WIDGET_CLASS(tilvesen_focus_bin_parent_class)->key_press_event(widget, event);
}

// A container destroys its children; this one's child belongs to the page.
static void tilvesen_focus_bin_destroy(GtkWidget* widget) {
  if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget))) {
    gtk_container_remove(GTK_CONTAINER(widget), child);
  }
  GTK_WIDGET_CLASS(tilvesen_focus_bin_parent_class)->destroy(widget);
}

static void tilvesen_focus_bin_class_init(TilvesenFocusBinClass* klass) {
  GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
  widget_class->focus = tilvesen_focus_bin_focus;
  widget_class->key_press_event = tilvesen_focus_bin_key_press;
  widget_class->destroy = tilvesen_focus_bin_destroy;
}

static void tilvesen_focus_bin_init(TilvesenFocusBin* bin) {
  bin->leaving = nullptr;
  bin->data = nullptr;
}

namespace tilvesen::browser {

GtkWidget* FocusBinNew(GtkWidget* child) {
  GtkWidget* bin = GTK_WIDGET(g_object_new(tilvesen_focus_bin_get_type(), nullptr));
  // Only a holder of the page: no object of its own for screen readers, and no name.
  atk_object_set_role(gtk_widget_get_accessible(bin), ATK_ROLE_FILLER);
  gtk_container_add(GTK_CONTAINER(bin), child);
  // The page's object is an ATK socket, not a widget's own object, and learns its parent from no
  // one else: without one, a screen reader takes it for a dead object and ignores its focus.
  atk_object_set_parent(gtk_widget_get_accessible(child), gtk_widget_get_accessible(bin));
  gtk_widget_show(child);
  gtk_widget_show(bin);
  return bin;
}

void FocusBinSetLeaving(GtkWidget* bin, FocusLeaving leaving, void* data) {
  TILVESEN_FOCUS_BIN(bin)->leaving = leaving;
  TILVESEN_FOCUS_BIN(bin)->data = data;
}

}  // namespace tilvesen::browser
