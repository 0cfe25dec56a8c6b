/*
 * Announces a text by relabelling one hidden alert widget and showing it again from an idle
 * callback. Calls to announce() made before that callback runs share one pending source, so the
 * last text is the one revealed.
 */
#include "src/system_announcer.h"

namespace tilvesen {

SystemAnnouncer::SystemAnnouncer() {
  _node = GTK_WIDGET(g_object_new(GTK_TYPE_BOX, "accessible-role", GTK_ACCESSIBLE_ROLE_ALERT, nullptr));
  // Takes over the floating reference, so the node stays valid whether or not it has a parent.
  g_object_ref_sink(_node);
  gtk_widget_set_halign(_node, GTK_ALIGN_START);
  gtk_widget_set_valign(_node, GTK_ALIGN_START);
  gtk_widget_set_can_target(_node, FALSE);
  gtk_widget_set_focusable(_node, FALSE);
  gtk_widget_set_visible(_node, FALSE);
}

SystemAnnouncer::~SystemAnnouncer() {
  // The idle source holds a bare pointer to this object and must not fire once it is gone.
  if (_pending != 0) {
    g_source_remove(_pending);
  }
  if (GtkWidget* parent = gtk_widget_get_parent(_node); GTK_IS_OVERLAY(parent)) {
    gtk_overlay_remove_overlay(GTK_OVERLAY(parent), _node);
  }
  g_object_unref(_node);
}

void SystemAnnouncer::announce(const std::string& text, bool rightToLeft) {
  // Hidden first, shown on the next turn of the loop: the same text twice is spoken twice.
  gtk_widget_set_visible(_node, FALSE);
  gtk_widget_set_direction(_node, rightToLeft ? GTK_TEXT_DIR_RTL : GTK_TEXT_DIR_LTR);
  gtk_accessible_update_property(GTK_ACCESSIBLE(_node), GTK_ACCESSIBLE_PROPERTY_LABEL, text.c_str(), -1);
  if (_pending == 0) {
    _pending = g_idle_add(&SystemAnnouncer::_reveal, this);
  }
}

gboolean SystemAnnouncer::_reveal(gpointer data) {
  auto* self = static_cast<SystemAnnouncer*>(data);
  self->_pending = 0;
  gtk_widget_set_visible(self->_node, TRUE);
  return G_SOURCE_REMOVE;
}

}  // namespace tilvesen
