#include "src/home/system_announcer.h"

namespace tilvesen {

SystemAnnouncer::SystemAnnouncer() : _node(GTK_WIDGET(g_object_ref_sink(gtk_label_new(nullptr)))) {
  GtkWidget* node = _node.get();
  atk_object_set_role(gtk_widget_get_accessible(node), ATK_ROLE_NOTIFICATION);
  gtk_widget_set_halign(node, GTK_ALIGN_START);
  gtk_widget_set_valign(node, GTK_ALIGN_START);
  gtk_widget_set_can_focus(node, FALSE);
  // Shown but never seen: fully transparent, and as narrow as an ellipsis whatever the text, so
  // that the layer it lies in stays small.
  gtk_widget_set_opacity(node, 0.0);
  gtk_label_set_ellipsize(GTK_LABEL(node), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(node), TRUE);
  // Hidden until the first text; no parent's show_all shows it empty.
  gtk_widget_set_no_show_all(node, TRUE);
}

SystemAnnouncer::~SystemAnnouncer() {
  if (_pending != 0) {
    g_source_remove(_pending);
  }
  if (GtkWidget* parent = gtk_widget_get_parent(_node.get()); GTK_IS_CONTAINER(parent)) {
    gtk_container_remove(GTK_CONTAINER(parent), _node.get());
  }
  _node.reset();
}

void SystemAnnouncer::announce(const std::string& text, bool rightToLeft) {
  _queue.push_back({text, rightToLeft});
  if (_pending == 0) {
    _step();
  }
}

// One change per turn of the main loop: the node is hidden before each text and shown with it, so
// that every text, the same one twice included, is reported as a showing of its own.
void SystemAnnouncer::_step() {
  GtkWidget* node = _node.get();
  if (_shown) {
    gtk_widget_hide(node);
    _shown = false;
  } else if (!_queue.empty()) {
    const auto [text, rightToLeft] = std::move(_queue.front());
    _queue.pop_front();
    gtk_widget_set_direction(node, rightToLeft ? GTK_TEXT_DIR_RTL : GTK_TEXT_DIR_LTR);
    gtk_label_set_text(GTK_LABEL(node), text.c_str());
    gtk_widget_show(node);
    _shown = true;
  }
  if (_queue.empty()) {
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
