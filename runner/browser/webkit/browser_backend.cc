#include "browser/webkit/browser_backend.h"

#include <memory>
#include <utility>

#include "browser/webkit/browser_context.h"
#include "browser/webkit/browser_environment.h"

namespace tilvesen::browser {
namespace {

struct EnvironmentCall {
  std::shared_ptr<BrowserEnvironment> environment;
  Backend::EnvironmentDone done;
};

}  // namespace

BrowserBackend::BrowserBackend(GtkOverlay* overlay, std::string web_process_folder)
    : overlay_(engine::RefObject(overlay)), web_process_folder_(std::move(web_process_folder)) {}

ResultCode BrowserBackend::CreateEnvironment(const EnvironmentOptions& options,
                                             EnvironmentDone done) {
  if (!overlay_) {
    return kFail;
  }
  // Rules the web processes could not apply would refuse nothing before the request.
  if (options.rules && !HasRequestGuard()) {
    return kFail;
  }
  environment_made_ = true;
  std::shared_ptr<BrowserContext> context = std::move(prepared_);
  if (context && context->Serves(options)) {
    // Its web processes hear of the rules before the first navigation reaches them.
    if (options.rules) {
      context->SetRules(*options.rules);
    }
  } else {
    context = std::make_shared<BrowserContext>(options, web_process_folder_);
  }
  auto* call = new EnvironmentCall{
      std::make_shared<BrowserEnvironment>(overlay_.get(), std::move(context)), std::move(done)};
  // Completions never run inside the call that started them.
  g_idle_add_once(
      [](gpointer pending) {
        std::unique_ptr<EnvironmentCall> finished(static_cast<EnvironmentCall*>(pending));
        finished->done(kOk, finished->environment);
      },
      call);
  return kOk;
}

void BrowserBackend::Prepare(const ProfileFolders& folders) {
  // Only ahead of the first environment: later ones are made as they are asked for.
  if (prepared_ || environment_made_ || !overlay_) {
    return;
  }
  // Until the rules come, the request guard refuses every document.
  EnvironmentOptions options{folders, std::nullopt};
  if (HasRequestGuard()) {
    options.rules = RequestRules{};
  }
  prepared_ = std::make_shared<BrowserContext>(options, web_process_folder_);
  prepared_->PrepareView();
}

bool BrowserBackend::HasRequestGuard() const {
  g_autofree char* guard = g_build_filename(web_process_folder_.c_str(), kRequestGuardFile, nullptr);
  return g_file_test(guard, G_FILE_TEST_IS_REGULAR);
}

}  // namespace tilvesen::browser
