/*
 * Builds a page and its controller at once, then hands the controller over through a one-shot idle
 * callback, so the caller gets it only once the main loop runs.
 */
#include "browser/webkit/browser_environment.h"

#include <utility>

#include "browser/webkit/browser_controller.h"

namespace tilvesen::browser {
namespace {

struct ControllerCall {
  // Keeps the environment alive until done has run, even if the caller lets go of it.
  std::shared_ptr<BrowserEnvironment> environment;
  std::shared_ptr<BrowserController> controller;
  Environment::ControllerDone done;
};

}  // namespace

BrowserEnvironment::BrowserEnvironment(GtkOverlay* overlay, std::shared_ptr<BrowserContext> context)
    : overlay_(engine::RefObject(overlay)), context_(std::move(context)) {}

ResultCode BrowserEnvironment::CreateController(ControllerDone done) {
  auto page = std::make_shared<BrowserPage>(context_);
  auto controller = std::make_shared<BrowserController>(overlay_.get(), std::move(page));
  auto* call = new ControllerCall{shared_from_this(), std::move(controller), std::move(done)};
  // Completions never run inside the call that started them.
  g_idle_add_once(
      [](gpointer pending) {
        // Takes ownership back, so the call is freed after done returns.
        std::unique_ptr<ControllerCall> finished(static_cast<ControllerCall*>(pending));
        finished->done(kOk, finished->controller);
      },
      call);
  return kOk;
}

}  // namespace tilvesen::browser
