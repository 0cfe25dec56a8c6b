// A browser backend for the host's unit tests: it records every call in one log, keeps
// completions until a test finishes them, and lets a test raise any event.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "browser/backend.h"
#include "support/fake_browser/call_log.h"
#include "support/fake_browser/fake_controller.h"
#include "support/fake_browser/fake_environment.h"
#include "support/fake_browser/fake_settings.h"
#include "support/fake_browser/fake_web_view.h"

namespace tilvesen::browser::fake {

class FakeBackend : public Backend {
 public:
  FakeBackend() : log_(std::make_shared<CallLog>()) {}

  ResultCode CreateEnvironment(const EnvironmentOptions& options, EnvironmentDone done) override;

  // Finishes the oldest pending environment creation; returns the
  // environment handed out (null when `result` fails or `with_environment`
  // is false).
  std::shared_ptr<FakeEnvironment> CompleteEnvironment(ResultCode result,
                                                       bool with_environment = true);
  std::size_t PendingEnvironments() const { return pending_.size(); }

  const CallLog& log() const { return *log_; }
  void ClearLog() { log_->clear(); }

  ResultCode create_environment_result = kOk;      // returned by CreateEnvironment
  std::vector<ProfileFolders> folders;             // one entry per CreateEnvironment call
  std::vector<std::optional<RequestRules>> rules;  // likewise

 private:
  std::shared_ptr<CallLog> log_;
  std::vector<EnvironmentDone> pending_;
};

}  // namespace tilvesen::browser::fake
