/*
 * Brings the app up as a coroutine in which a failing preferences loader or logo does not stop the
 * root from being built.
 */
#include "src/core/startup.h"

namespace tilvesen {

void installErrorHooks() {
  engine::SetUnhandledTaskErrorHandler([](std::exception_ptr) {});
}

engine::Task<std::unique_ptr<TilvesenApp>> startTilvesen(StartUpParts parts) {
  installErrorHooks();
  std::unique_ptr<AppPreferences> preferences;
  try {
    preferences = parts.loadPreferences ? parts.loadPreferences() : nullptr;
  } catch (...) {
    preferences = nullptr;
  }
  if (!preferences) {
    // Reached when the loader is empty, throws or returns null, since the root dereferences its
    // preferences.
    preferences = AppPreferences::load();
  }
  if (parts.precacheLogo) {
    try {
      co_await parts.precacheLogo();
    } catch (...) {
      // The loading view then shows without the cached logo.
    }
  }
  co_return std::make_unique<TilvesenApp>(std::move(preferences), std::move(parts.buildScreen));
}

}  // namespace tilvesen
