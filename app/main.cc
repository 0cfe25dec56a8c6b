#include <glib.h>
#include <gtk/gtk.h>

#include <memory>

#include "engine/embedding.h"
#include "engine/task.h"
#include "src/home/app_lifecycle.h"
#include "src/home/home_screen.h"
#include "src/home/launch_sound.h"
#include "src/core/startup.h"
#include "src/presentation/loading_view.h"

namespace {

using tilvesen::engine::AppContext;

// Everything the app keeps between its entry and its shutdown.
struct RunningApp {
  AppContext* context = nullptr;
  tilvesen::AppLifecycle lifecycle;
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
      .buildScreen =
          [app](tilvesen::TilvesenApp& root) {
            return tilvesen::HomeScreen::create(root, app->lifecycle, app->context->Messenger());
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
  tilvesen::LaunchSound::attach(&context->Messenger());
  context->SetLifecycleHandler([app](tilvesen::AppLifecycleState state) { app->lifecycle.report(state); });
  context->SetShutdownHandler([app] {
    // The view lets go of the root's frame first, so that the screen goes with the root, while the
    // channels still work; the root goes before the tasks that may still refer to it.
    app->context->SetContent(nullptr);
    app->root.reset();
    tilvesen::LaunchSound::attach(nullptr);
    delete app;
  });
  app->tasks.Spawn(Start(app));
  return 0;
}
