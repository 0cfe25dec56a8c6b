// The entry point of the browser layer.
#pragma once

#include <functional>
#include <memory>

#include "browser/browser_types.h"
#include "browser/environment.h"

namespace tilvesen::browser {

class Backend {
 public:
  virtual ~Backend() = default;
  using EnvironmentDone = std::function<void(ResultCode, std::shared_ptr<Environment>)>;
  virtual ResultCode CreateEnvironment(const EnvironmentOptions& options, EnvironmentDone done) = 0;
  // Starts what an environment for `folders` will need, before it is asked for, so that its first
  // page has less to wait for. Loads and requests nothing; the rules come with the environment.
  virtual void Prepare(const ProfileFolders& /*folders*/) {}
};

}  // namespace tilvesen::browser
