#include <glib.h>
#include <gtk/gtk.h>

#include <memory>

#include "engine/embedding.h"
#include "engine/task.h"
#include "src/startup.h"
#include "src/status_view/loading_view.h"
#include "src/url_launcher.h"
#include "src/web_surface_screen.h"

namespace {

using tilvesen::engine::AppContext;

// Everything the app keeps between its entry and its shutdown.
struct RunningApp {
  AppContext* context = nullptr;
  tilvesen::DesktopUrlLauncher launcher;
  // Built by the root and released before it.
  std::unique_ptr<tilvesen::WebSurfaceScreen> screen;
  std::unique_ptr<tilvesen::TilvesenApp> root;
  tilvesen::engine::TaskScope tasks;
};

// Framework messages are neither printed nor shown; only fatal errors still reach the terminal.
void SilenceFrameworkMessages() {
  static bool installed = false;
  if (installed) {
    return;
  }
  installed = true;
  g_log_set_writer_func(
      [](GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
        if ((level & G_LOG_LEVEL_ERROR) != 0) {
          return g_log_writer_standard_streams(level, fields, count, nullptr);
        }
        return G_LOG_WRITER_HANDLED;
      },
      nullptr, nullptr);
}

tilvesen::engine::Task<void> Start(RunningApp* app) {
  std::string logo = app->context->AssetPath(tilvesen::LoadingView::kLogoAsset);
  // A named value, not a temporary inside co_await: GCC 12 destroys such temporaries twice.
  tilvesen::StartUpParts parts{
      .precacheLogo = [logo] { return tilvesen::LoadingView::precacheLogo(logo); },
      // The web surface fills the window; it creates the browser after its first frame.
      .buildScreen =
          [app](tilvesen::TilvesenApp& root) {
            app->screen = std::make_unique<tilvesen::WebSurfaceScreen>(root, app->context->Messenger(), app->launcher);
            return app->screen->widget();
          },
  };
  app->root = co_await tilvesen::startTilvesen(std::move(parts));
  app->context->SetContent(app->root->widget());
  app->context->FrameReady();
}

}  // namespace

// The app's one exported symbol: the runner's engine calls it with the app's half of the link.
extern "C" __attribute__((visibility("default"))) int tilvesen_app_main(AppContext* context) {
  SilenceFrameworkMessages();
  auto* app = new RunningApp();
  app->context = context;
  context->SetShutdownHandler([app] {
    // The screen goes before the root it listens to, the root before the tasks that may refer to it.
    app->screen.reset();
    app->root.reset();
    delete app;
  });
  app->tasks.Spawn(Start(app));
  return 0;
}
