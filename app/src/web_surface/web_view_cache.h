#pragma once

#include "src/core/package_info.h"
#include "src/core/app_preferences.h"

namespace tilvesen {

// Whether the browser's cached data must be cleared on this start because the app's version changed.
class WebViewCache {
 public:
  // True once per version: the current version ("6.3.0+63000") is stored when the request is taken,
  // before anything was cleared. Never throws; false when the version is unknown.
  static bool takeClearRequest(AppPreferences& preferences);
  static bool takeClearRequest(AppPreferences& preferences, const PackageInfo& package);
};

}  // namespace tilvesen
