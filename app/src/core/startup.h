#pragma once

#include <functional>
#include <memory>

#include "engine/task.h"
#include "src/core/tilvesen_app.h"
#include "src/core/app_preferences.h"

namespace tilvesen {

// What start-up needs from the parts around it.
struct StartUpParts {
  // Completes once the splash logo is decoded or has failed to load; may be empty.
  std::function<engine::Task<void>()> precacheLogo;
  // The one screen inside the root.
  ScreenBuilder buildScreen;
  // Where the preferences come from; the user's data folder unless replaced.
  std::function<std::unique_ptr<AppPreferences>()> loadPreferences = [] { return AppPreferences::load(); };
};

// Failures that escape a spawned task are treated as handled: nothing is
// shown or printed and nothing ends the app.
void installErrorHooks();

// Start-up in order: error hooks, preferences, the logo, then the root, which
// the caller puts on screen and keeps until the app ends. Never fails.
engine::Task<std::unique_ptr<TilvesenApp>> startTilvesen(StartUpParts parts);

}  // namespace tilvesen
