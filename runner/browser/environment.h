// An engine for one profile, which makes browsers.
#pragma once

#include <functional>
#include <memory>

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
};

}  // namespace tilvesen::browser
