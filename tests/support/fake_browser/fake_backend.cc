/*
 * Logs each request for an environment and holds its completion back until a test delivers a
 * result, so that tests decide the order and outcome.
 */
#include "support/fake_browser/fake_backend.h"

#include <cstdio>
#include <string>
#include <utility>

namespace tilvesen::browser::fake {
namespace {

std::string Hex(ResultCode code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", code);
  return text;
}

}  // namespace

ResultCode FakeBackend::CreateEnvironment(const EnvironmentOptions& options, EnvironmentDone done) {
  const ProfileFolders& profile = options.folders;
  log_->push_back("CreateEnvironment " + profile.data + " " + profile.cache);
  folders.push_back(profile);
  rules.push_back(options.rules);
  // The request is logged and recorded even when it fails, but done is then neither kept nor
  // called.
  if (Failed(create_environment_result)) {
    log_->push_back("CreateEnvironment failed " + Hex(create_environment_result));
    return create_environment_result;
  }
  pending_.push_back(std::move(done));
  return kOk;
}

std::shared_ptr<FakeEnvironment> FakeBackend::CompleteEnvironment(ResultCode result,
                                                                  bool with_environment) {
  if (pending_.empty()) {
    return nullptr;
  }
  // Taken off the queue before it is called, so a callback that requests another environment finds
  // the queue consistent.
  auto done = std::move(pending_.front());
  pending_.erase(pending_.begin());
  std::shared_ptr<FakeEnvironment> environment;
  if (!Failed(result) && with_environment) {
    environment = std::make_shared<FakeEnvironment>(log_);
  }
  done(result, environment);
  return environment;
}

}  // namespace tilvesen::browser::fake
