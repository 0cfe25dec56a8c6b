/*
 * Checks when the web view's cache is due for clearing, which depends on the version and build
 * last stored in the preferences. One call both answers the question and stores the current
 * version, so a repeated call with the same version answers no. Each test works in its own
 * temporary folder.
 */
#include "src/web_surface/web_view_cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_folder.h"

namespace tilvesen {
namespace {

TEST(WebViewCacheTest, FirstStartClearsOnceAndTheSameVersionDoesNotAgain) {
  TempFolder dir;
  {
    // This object ends with the block, so the refusal below has to come from what was written to
    // the folder, not from memory.
    auto preferences = AppPreferences::loadFrom(dir.path());
    EXPECT_TRUE(WebViewCache::takeClearRequest(*preferences));
    EXPECT_EQ(preferences->webCacheVersion(), "6.3.0+63000");
  }
  // The next start reads what the first one stored.
  auto preferences = AppPreferences::loadFrom(dir.path());
  EXPECT_FALSE(WebViewCache::takeClearRequest(*preferences));
}

TEST(WebViewCacheTest, ANewVersionOrBuildClearsAgain) {
  TempFolder dir;
  auto preferences = AppPreferences::loadFrom(dir.path());
  // Build and version count separately: 63000 to 63001 clears, then 6.3.0 to 6.4.0 clears, and the
  // repeated pair does not.
  EXPECT_TRUE(WebViewCache::takeClearRequest(*preferences, PackageInfo{"6.3.0", "63000"}));
  EXPECT_TRUE(WebViewCache::takeClearRequest(*preferences, PackageInfo{"6.3.0", "63001"}));
  EXPECT_TRUE(WebViewCache::takeClearRequest(*preferences, PackageInfo{"6.4.0", "63001"}));
  EXPECT_FALSE(WebViewCache::takeClearRequest(*preferences, PackageInfo{"6.4.0", "63001"}));
  EXPECT_EQ(preferences->webCacheVersion(), "6.4.0+63001");
}

TEST(WebViewCacheTest, AnUnknownVersionRequestsNothingAndStoresNothing) {
  TempFolder dir;
  auto preferences = AppPreferences::loadFrom(dir.path());
  EXPECT_FALSE(WebViewCache::takeClearRequest(*preferences, PackageInfo{"", ""}));
  EXPECT_FALSE(preferences->webCacheVersion().has_value());
}

TEST(WebViewCacheTest, AFailedSaveStillRequestsClearing) {
  TempFolder dir;
  const std::filesystem::path folder = dir.path() / "prefs";
  auto preferences = AppPreferences::loadFrom(folder);
  // The folder becomes a file: nothing can be written below it any more.
  std::filesystem::remove_all(folder);
  { std::ofstream(folder) << "x"; }
  // The answer doesn't depend on the version having been saved.
  EXPECT_TRUE(WebViewCache::takeClearRequest(*preferences));
}

}  // namespace
}  // namespace tilvesen
