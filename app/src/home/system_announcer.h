#pragma once

#include <gtk/gtk.h>

#include <deque>
#include <string>
#include <utility>

#include "engine/gobject_ptr.h"

namespace tilvesen {

// Speaks a text through the desktop's screen reader: an alert node in the accessibility tree whose
// name becomes the text, a change the accessibility bus reports to every listener. (GTK 4.8 has no
// announcement call of its own.)
class SystemAnnouncer {
 public:
  SystemAnnouncer();
  ~SystemAnnouncer();
  SystemAnnouncer(const SystemAnnouncer&) = delete;
  SystemAnnouncer& operator=(const SystemAnnouncer&) = delete;

  // The node to place anywhere in the window; it takes no room and draws nothing.
  GtkWidget* widget() const { return _node.get(); }
  void announce(const std::string& text, bool rightToLeft);

 private:
  void _step();

  engine::GObjectPtr<GtkWidget> _node;
  // Texts not yet spoken, with their direction.
  std::deque<std::pair<std::string, bool>> _queue;
  bool _named = false;
  guint _pending = 0;
};

}  // namespace tilvesen
