#include <gtk/gtk.h>

#include "engine/embedding.h"

// The app's one exported symbol: the runner's engine calls it with the app's half of the link.
extern "C" __attribute__((visibility("default"))) int tilvesen_app_main(tilvesen::engine::AppContext* context) {
  GtkWidget* root = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(root, "app-root");
  context->SetContent(root);
  context->FrameReady();
  return 0;
}
