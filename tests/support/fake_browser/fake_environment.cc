/*
 * Logs requests for a controller and queues their completions, which a test later finishes one by
 * one, oldest first.
 */
#include "support/fake_browser/fake_environment.h"

#include <utility>

namespace tilvesen::browser::fake {

ResultCode FakeEnvironment::CreateController(ControllerDone done) {
  log_->push_back("CreateController");
  // A request that fails at once leaves nothing pending, and done is not called.
  if (Failed(create_controller_result)) {
    return create_controller_result;
  }
  pending_.push_back(std::move(done));
  return kOk;
}

std::shared_ptr<FakeController> FakeEnvironment::CompleteController(ResultCode result,
                                                                    bool with_controller,
                                                                    bool with_web_view) {
  if (pending_.empty()) {
    return nullptr;
  }
  auto done = std::move(pending_.front());
  pending_.erase(pending_.begin());
  std::shared_ptr<FakeController> controller;
  if (!Failed(result) && with_controller) {
    // The new controller and web view write to this environment's log, so their calls appear in
    // one sequence.
    controller = std::make_shared<FakeController>(
        log_, with_web_view ? std::make_shared<FakeWebView>(log_) : nullptr);
  }
  done(result, controller);
  return controller;
}

}  // namespace tilvesen::browser::fake
