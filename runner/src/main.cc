#include <gtk/gtk.h>

#include "arguments.h"
#include "engine/embedding.h"
#include "main_window.h"

namespace {

struct Runner {
  tilvesen::engine::ProjectDescription project;
  std::unique_ptr<tilvesen::runner::MainWindow> window;
  int exitCode = 0;
};

void OnActivate(GtkApplication* application, gpointer data) {
  auto* runner = static_cast<Runner*>(data);
  if (runner->window) {
    runner->window->Show();
    return;
  }
  runner->window = std::make_unique<tilvesen::runner::MainWindow>(runner->project);
  if (!runner->window->Create(application, "Tilvesen", 1280, 720)) {
    runner->window.reset();
    runner->exitCode = 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  Runner runner;
  runner.project = tilvesen::engine::ProjectDescription::FromDataFolder("data");
  runner.project.entrypointArguments = tilvesen::runner::ConvertArguments(argc, argv);

  // Not unique: each start is a window of its own, as the user expects of this program.
  GtkApplication* application = gtk_application_new("com.tessaro.Tilvesen", G_APPLICATION_NON_UNIQUE);
  g_signal_connect(application, "activate", G_CALLBACK(&OnActivate), &runner);
  // The arguments belong to the app, not to GApplication's option parser.
  int status = g_application_run(G_APPLICATION(application), 0, nullptr);
  runner.window.reset();
  g_object_unref(application);
  return runner.exitCode != 0 ? runner.exitCode : status;
}
