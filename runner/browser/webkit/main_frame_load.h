// What the page knows about the top document's current load, from its start to its end. A new
// load starts from a fresh value, so nothing is carried over by hand.
//
// Works around WebKitGTK naming a main-frame load's address late and more than once (observed on
// 2.50: at the load's start the view still shows the old address; the main resource starting,
// a redirect, the commit of a page from the page cache and the request guard's refusal each name
// it). TakeStep lets the delegate be asked once per step. Can go when the navigation decision
// names its frame: every step is then asked about there.
#pragma once

#include <cstdint>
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
  // An answer the engine could not show, so that it ended the load by policy: its HTTP status.
  int32_t unshown_status = 0;
  // The document that failed: the source reported until the next load starts.
  std::string failed_uri;

  // Whether a step the engine names is to be asked about now: not asked about yet, and not the
  // first step when Navigate asked about it already (in the form it was given; the engine names
  // it in its own).
  bool TakeStep(const std::string& uri) {
    if (uri.empty() || uri == asked_uri || cancelled) {
      return false;
    }
    asked_uri = uri;
    if (first_step_asked) {
      first_step_asked = false;
      return false;
    }
    return true;
  }
};

}  // namespace tilvesen::browser
