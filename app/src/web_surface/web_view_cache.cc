#include "src/web_surface/web_view_cache.h"

#include <string>

namespace tilvesen {

bool WebViewCache::takeClearRequest(AppPreferences& preferences) {
  return takeClearRequest(preferences, PackageInfo::current());
}

bool WebViewCache::takeClearRequest(AppPreferences& preferences, const PackageInfo& package) {
  try {
    if (package.version.empty()) {
      return false;
    }
    const std::string current = package.version + "+" + package.buildNumber;
    if (preferences.webCacheVersion() == current) {
      return false;
    }
    // A failed save is swallowed by the preferences; the request still stands.
    preferences.saveWebCacheVersion(current);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace tilvesen
