#include "browser/webkit/focus_bin.h"

struct _TilvesenFocusBin {
  GtkWidget parent_instance;
  tilvesen::browser::FocusLeaving leaving;
  void* data;
};

G_DECLARE_FINAL_TYPE(TilvesenFocusBin, tilvesen_focus_bin, TILVESEN, FOCUS_BIN, GtkWidget)
G_DEFINE_TYPE(TilvesenFocusBin, tilvesen_focus_bin, GTK_TYPE_WIDGET)

static gboolean tilvesen_focus_bin_focus(GtkWidget* widget, GtkDirectionType direction) {
  using tilvesen::browser::MoveFocusReason;
  auto* bin = TILVESEN_FOCUS_BIN(widget);
  GtkWidget* child = gtk_widget_get_first_child(widget);
  if (child == nullptr) {
    return FALSE;
  }
  const bool tab = direction == GTK_DIR_TAB_FORWARD || direction == GTK_DIR_TAB_BACKWARD;
  // The page hands the focus on to the window once it has run out of
  // elements; with the focus still inside, that is the focus leaving.
  if (tab && gtk_widget_get_focus_child(widget) != nullptr && bin->leaving != nullptr) {
    const MoveFocusReason reason =
        direction == GTK_DIR_TAB_FORWARD ? MoveFocusReason::Next : MoveFocusReason::Previous;
    return bin->leaving(reason, bin->data) ? TRUE : FALSE;
  }
  return gtk_widget_child_focus(child, direction);
}

static void tilvesen_focus_bin_dispose(GObject* object) {
  GtkWidget* widget = GTK_WIDGET(object);
  while (GtkWidget* child = gtk_widget_get_first_child(widget)) {
    gtk_widget_unparent(child);
  }
  G_OBJECT_CLASS(tilvesen_focus_bin_parent_class)->dispose(object);
}

static void tilvesen_focus_bin_class_init(TilvesenFocusBinClass* klass) {
  G_OBJECT_CLASS(klass)->dispose = tilvesen_focus_bin_dispose;
  GTK_WIDGET_CLASS(klass)->focus = tilvesen_focus_bin_focus;
  gtk_widget_class_set_layout_manager_type(GTK_WIDGET_CLASS(klass), GTK_TYPE_BIN_LAYOUT);
}

static gboolean tilvesen_focus_bin_key_pressed(GtkEventControllerKey*, guint keyval, guint,
                                               GdkModifierType, gpointer) {
  return keyval == GDK_KEY_Tab || keyval == GDK_KEY_ISO_Left_Tab || keyval == GDK_KEY_KP_Tab;
}

static void tilvesen_focus_bin_init(TilvesenFocusBin* bin) {
  bin->leaving = nullptr;
  bin->data = nullptr;
  GtkEventController* keys = gtk_event_controller_key_new();
  gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_BUBBLE);
  g_signal_connect(keys, "key-pressed", G_CALLBACK(tilvesen_focus_bin_key_pressed), nullptr);
  gtk_widget_add_controller(GTK_WIDGET(bin), keys);
}

namespace tilvesen::browser {

GtkWidget* FocusBinNew(GtkWidget* child) {
  GtkWidget* bin = GTK_WIDGET(g_object_new(tilvesen_focus_bin_get_type(), nullptr));
  gtk_widget_set_parent(child, bin);
  return bin;
}

void FocusBinSetLeaving(GtkWidget* bin, FocusLeaving leaving, void* data) {
  TILVESEN_FOCUS_BIN(bin)->leaving = leaving;
  TILVESEN_FOCUS_BIN(bin)->data = data;
}

}  // namespace tilvesen::browser
