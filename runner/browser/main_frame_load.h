// What the page knows about the top document's current load, from its start to its end. A new
// load starts from a fresh value, so nothing is carried over by hand.
#pragma once

#include <optional>
#include <string>

#include "browser/browser_types.h"

namespace tilvesen::browser {

struct MainFrameLoad {
  bool in_progress = false;
  // The step last asked about: the engine names a step more than once.
  std::string asked_uri;
  // Navigate asked about the first step already, in the form it was given.
  bool first_step_asked = false;
  // A verdict refused a step; the request guard may have refused it too (`refused`).
  bool cancelled = false;
  bool refused = false;
  bool failed = false;
  WebErrorStatus error = WebErrorStatus::Unknown;
  std::optional<WebErrorStatus> tls_error;
  // The document that failed: the source reported until the next load starts.
  std::string failed_uri;
};

}  // namespace tilvesen::browser
