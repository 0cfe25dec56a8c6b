#pragma once

#include <gtk/gtk.h>

#include <string>

namespace tilvesen {

// Speaks a text through the desktop's screen reader: an alert node in the accessibility tree that
// appears with the text as its name, which the accessibility bus reports to every listener.
class SystemAnnouncer {
 public:
  SystemAnnouncer();
  ~SystemAnnouncer();
  SystemAnnouncer(const SystemAnnouncer&) = delete;
  SystemAnnouncer& operator=(const SystemAnnouncer&) = delete;

  // The node to place anywhere in the window; it takes no room and draws nothing.
  GtkWidget* widget() const { return _node; }
  void announce(const std::string& text, bool rightToLeft);

 private:
  static gboolean _reveal(gpointer data);

  GtkWidget* _node;
  guint _pending = 0;
};

}  // namespace tilvesen
