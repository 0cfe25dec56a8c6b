#include "src/home/system_announcer.h"

namespace tilvesen {

SystemAnnouncer::SystemAnnouncer()
    : _node(GTK_WIDGET(
          g_object_ref_sink(g_object_new(GTK_TYPE_BOX, "accessible-role", GTK_ACCESSIBLE_ROLE_ALERT, nullptr)))) {
  gtk_widget_set_halign(_node.get(), GTK_ALIGN_START);
  gtk_widget_set_valign(_node.get(), GTK_ALIGN_START);
  gtk_widget_set_can_target(_node.get(), FALSE);
  gtk_widget_set_focusable(_node.get(), FALSE);
}

SystemAnnouncer::~SystemAnnouncer() {
  if (_pending != 0) {
    g_source_remove(_pending);
  }
  if (GtkWidget* parent = gtk_widget_get_parent(_node.get()); GTK_IS_OVERLAY(parent)) {
    gtk_overlay_remove_overlay(GTK_OVERLAY(parent), _node.get());
  }
  _node.reset();
}

void SystemAnnouncer::announce(const std::string& text, bool rightToLeft) {
  _queue.push_back({text, rightToLeft});
  if (_pending == 0) {
    _step();
  }
}

// One change per turn of the main loop: the name is emptied before each text, so that every text,
// the same one twice included, is reported as a change of its own.
void SystemAnnouncer::_step() {
  if (_named) {
    gtk_accessible_update_property(GTK_ACCESSIBLE(_node.get()), GTK_ACCESSIBLE_PROPERTY_LABEL, "", -1);
    _named = false;
  } else if (!_queue.empty()) {
    const auto [text, rightToLeft] = std::move(_queue.front());
    _queue.pop_front();
    gtk_widget_set_direction(_node.get(), rightToLeft ? GTK_TEXT_DIR_RTL : GTK_TEXT_DIR_LTR);
    gtk_accessible_update_property(GTK_ACCESSIBLE(_node.get()), GTK_ACCESSIBLE_PROPERTY_LABEL, text.c_str(), -1);
    _named = true;
  }
  if (_named && _queue.empty()) {
    _pending = 0;
    return;
  }
  _pending = g_idle_add(
      +[](gpointer data) {
        auto* self = static_cast<SystemAnnouncer*>(data);
        self->_pending = 0;
        self->_step();
        return G_SOURCE_REMOVE;
      },
      this);
}

}  // namespace tilvesen
