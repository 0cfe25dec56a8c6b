// A widget the browser keeps a reference to. A GTK 3 container destroys its children when it is
// destroyed (the window closing, say): a held widget stays an object that can still be told
// apart, disconnected from and taken out, whichever goes first.
#pragma once

#include <gtk/gtk.h>

#include "engine/gobject_ptr.h"

namespace tilvesen::browser {

using HeldWidget = engine::GObjectPtr<GtkWidget>;

// Takes over a new widget's floating reference.
inline HeldWidget Hold(GtkWidget* widget) {
  return HeldWidget(GTK_WIDGET(g_object_ref_sink(widget)));
}

// Destroys the widget unless it is already: it leaves its parent and drops its children.
inline void DestroyHeld(HeldWidget& widget) {
  if (widget && !gtk_widget_in_destruction(widget.get())) {
    gtk_widget_destroy(widget.get());
  }
  widget.reset();
}

}  // namespace tilvesen::browser
