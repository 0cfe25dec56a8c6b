#include <gtk/gtk.h>

#include "engine/embedding.h"

// Draws its first frame only after a second, so that a test can see the window wait for it.
extern "C" __attribute__((visibility("default"))) int tilvesen_app_main(tilvesen::engine::AppContext* context) {
  context->SetContent(gtk_label_new("fixture"));
  g_timeout_add_once(1000, [](gpointer data) { static_cast<tilvesen::engine::AppContext*>(data)->FrameReady(); },
                     context);
  return 0;
}
