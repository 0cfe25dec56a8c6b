#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>

#include "src/activation.h"
#include "src/arguments.h"
#include "engine/embedding.h"
#include "engine/gobject_ptr.h"
#include "src/main_window.h"
#include "src/renderer_choice.h"
#include "src/window_placement_store.h"

namespace {

constexpr const char* kApplicationId = "com.tessaro.Tilvesen";
constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 720;

struct Runner {
  tilvesen::engine::ProjectDescription project;
  std::unique_ptr<tilvesen::runner::MainWindow> window;
  std::unique_ptr<tilvesen::runner::WindowPlacementStore> placement_store;
  int exit_code = 0;
};

void OnActivate(GtkApplication* application, gpointer data) {
  auto* runner = static_cast<Runner*>(data);
  if (runner->window) {
    // A second start, or the desktop activating the app: bring back the window there is. One the
    // app has not drawn yet shows itself after its first frame. GTK raises it with the startup id
    // or token that came with the activation (X11: its time; Wayland: xdg-activation), and
    // without one leaves the desktop to decide, which may say the app "is ready" instead.
    if (runner->window->Handle() != nullptr && gtk_widget_get_visible(GTK_WIDGET(runner->window->Handle()))) {
      runner->window->Restore();
      runner->window->BringToFront();
    }
    return;
  }
  runner->placement_store =
      std::make_unique<tilvesen::runner::WindowPlacementStore>(tilvesen::runner::WindowPlacementStore::DefaultFolder());
  auto placement = runner->placement_store->Restore(gdk_display_get_default(), kDefaultWidth, kDefaultHeight);
  runner->window = std::make_unique<tilvesen::runner::MainWindow>(runner->project);
  if (!runner->window->Create(application, "Tilvesen", placement ? placement->width : kDefaultWidth,
                              placement ? placement->height : kDefaultHeight)) {
    runner->window.reset();
    runner->exit_code = 1;
    return;
  }
  runner->window->SetStartMaximized(placement && placement->maximized);
  runner->placement_store->Track(runner->window->Handle(), placement);
}

// The session ending, or a plain kill: close the window as the user would, so its state is saved.
gboolean OnTerminate(gpointer data) {
  g_application_quit(G_APPLICATION(data));
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  tilvesen::runner::ApplyRendererChoice();
  tilvesen::runner::AdoptActivationToken();
  Runner runner;
  runner.project = tilvesen::engine::ProjectDescription::FromDataFolder("data");
  runner.project.entrypointArguments = tilvesen::runner::ConvertArguments(argc, argv);

  // One instance per session: a second start activates the first (which raises its window with
  // the second's startup id or token) and ends with 0. Without a session bus each start runs on
  // its own.
  tilvesen::engine::GObjectPtr<GtkApplication> application(
      tilvesen::runner::NewApplication(kApplicationId, G_APPLICATION_DEFAULT_FLAGS));
  g_signal_connect(application.get(), "activate", G_CALLBACK(&OnActivate), &runner);
  gtk_window_set_default_icon_name(kApplicationId);
  guint terminate = g_unix_signal_add(SIGTERM, &OnTerminate, application.get());
  guint hangUp = g_unix_signal_add(SIGHUP, &OnTerminate, application.get());
  // The arguments belong to the app, not to GApplication's option parser.
  int status = g_application_run(G_APPLICATION(application.get()), 0, nullptr);
  g_source_remove(terminate);
  g_source_remove(hangUp);
  runner.window.reset();
  runner.placement_store.reset();
  application.reset();
  return runner.exit_code != 0 ? runner.exit_code : status;
}
