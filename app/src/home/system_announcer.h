#pragma once

#include <gtk/gtk.h>

#include <deque>
#include <string>
#include <utility>

#include "engine/gobject_ptr.h"

namespace tilvesen {

// Speaks a text through the desktop's screen reader: a label whose accessible role is notification,
// shown with the text. Its becoming shown is what the accessibility bus reports and what the screen
// reader speaks ("notification <text>"); a change of name alone is not spoken.
class SystemAnnouncer {
 public:
  SystemAnnouncer();
  ~SystemAnnouncer();
  SystemAnnouncer(const SystemAnnouncer&) = delete;
  SystemAnnouncer& operator=(const SystemAnnouncer&) = delete;

  // The node to place in an overlay of the window (let clicks pass through it there): it never
  // takes the focus and draws nothing, but it is shown, so that it is on screen for screen readers.
  GtkWidget* widget() const { return _node.get(); }
  void announce(const std::string& text, bool rightToLeft);

 private:
  void _step();

  engine::GObjectPtr<GtkWidget> _node;
  // Texts not yet spoken, with their direction.
  std::deque<std::pair<std::string, bool>> _queue;
  bool _shown = false;
  guint _pending = 0;
};

}  // namespace tilvesen
