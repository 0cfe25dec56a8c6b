// An environment that keeps controller creations pending until a test finishes them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "browser/environment.h"
#include "support/fake_browser/call_log.h"
#include "support/fake_browser/fake_controller.h"

namespace tilvesen::browser::fake {

class FakeEnvironment : public Environment {
 public:
  explicit FakeEnvironment(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}

  ResultCode CreateController(ControllerDone done) override;
  void SetRequestRules(const RequestRules& rules) override { request_rules.push_back(rules); }
  void SetSpellCheckingLanguage(const std::string& language) override {
    spell_checking_languages.push_back(language);
  }

  // Finishes the oldest pending controller creation. With `with_web_view`
  // false the controller offers no web view. Returns the new controller
  // (null when `result` fails or `with_controller` is false).
  std::shared_ptr<FakeController> CompleteController(ResultCode result, bool with_controller = true,
                                                     bool with_web_view = true);
  std::size_t PendingControllers() const { return pending_.size(); }

  ResultCode create_controller_result = kOk;  // returned by CreateController
  std::vector<RequestRules> request_rules;    // one entry per SetRequestRules call
  std::vector<std::string> spell_checking_languages;  // one per SetSpellCheckingLanguage call

 private:
  std::shared_ptr<CallLog> log_;
  std::vector<ControllerDone> pending_;
};

}  // namespace tilvesen::browser::fake
