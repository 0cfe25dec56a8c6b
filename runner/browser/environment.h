// An engine for one profile, which makes browsers.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "browser/browser_types.h"
#include "browser/controller.h"

namespace tilvesen::browser {

class Environment {
 public:
  virtual ~Environment() = default;
  using ControllerDone = std::function<void(ResultCode, std::shared_ptr<Controller>)>;
  virtual ResultCode CreateController(ControllerDone done) = 0;
  // Replaces the request rules of an environment made with rules, for its browsers' later
  // requests; an environment made without rules keeps refusing nothing.
  virtual void SetRequestRules(const RequestRules& rules) = 0;
  // Checks the spelling of what is typed into its pages in `language` ("tr", "en" or "ar"); any
  // other value, or a language whose dictionary is not installed, checks nothing.
  virtual void SetSpellCheckingLanguage(const std::string& language) = 0;
};

}  // namespace tilvesen::browser
