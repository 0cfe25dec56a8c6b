// The web surface with the real program: the service's site in the app, the page bridge, the
// page's theme and language reaching the app, links leaving for the default browser, and the cache.
#include "e2e/harness/e2e_test.h"

#include <gmock/gmock.h>

#include <fstream>
#include <iterator>

namespace tilvesen::e2e {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

bool IsLoadReport(const nlohmann::json& report, std::string_view page) {
  return report.value("kind", "") == "load" && report.value("page", "") == page;
}

class SurfaceTest : public E2eTest {
 protected:
  // Starts the app and waits until the home page has run its script in it.
  void StartAndWaitForHome() {
    ASSERT_TRUE(StartApp());
    ASSERT_TRUE(WaitForReport([](const auto& r) { return IsLoadReport(r, "/"); }, 60s)) << app()->Output();
  }

  // Keys pressed in the app's window, as a user on the keyboard would.
  bool Press(const std::vector<std::string>& keys) {
    std::vector<std::string> argv{"xdotool", "search", "--onlyvisible", "--name", "^Tilvesen$",
                                  "windowfocus", "--sync", "key", "--delay", "60"};
    argv.insert(argv.end(), keys.begin(), keys.end());
    RunResult result = RunInside(argv, 30s);
    EXPECT_TRUE(result.ok()) << result.err << result.out;
    return result.ok();
  }

  static std::vector<std::string> Tabs(int count, const std::string& then = "Return") {
    std::vector<std::string> keys(static_cast<size_t>(count), "Tab");
    keys.push_back(then);
    return keys;
  }

  size_t LoadReports(std::string_view page) const {
    size_t count = 0;
    for (const auto& entry : service().Reports()) {
      count += IsLoadReport(entry.value("report", nlohmann::json::object()), page) ? 1 : 0;
    }
    return count;
  }

  // Whether the browser's disk cache holds a record of `url` (a record names its URL in clear).
  bool CacheHolds(std::string_view url) {
    const fs::path cache = fs::path(sandbox().Value("XDG_CACHE_HOME")) / "Tessaro" / "Tilvesen" / "WebKit";
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(cache, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (!it->is_regular_file(ec)) {
        continue;
      }
      std::ifstream in(it->path(), std::ios::binary);
      const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (content.find(url) != std::string::npos) {
        return true;
      }
    }
    return false;
  }

  void WritePreferences(const nlohmann::json& value) { std::ofstream(PreferencesPath()) << value.dump(); }

  // A screenshot once the page has been drawn (an empty window compresses to a few kilobytes).
  void ScreenshotOfThePage(const std::string& name) {
    EXPECT_TRUE(WaitUntil(
        [&] {
          std::optional<fs::path> shot = Screenshot(name);
          return shot && fs::file_size(*shot) > 20000;
        },
        20s, 500ms));
  }
};

TEST_F(SurfaceTest, HomePageIsShownWithTheBridgeAndTheSuffix) {
  TILVESEN_E2E_REQUIRE_APP();
  ASSERT_TRUE(StartApp());
  std::optional<nlohmann::json> home = WaitForRequest("/", 60s);
  ASSERT_TRUE(home) << app()->Output();
  EXPECT_THAT(home->at("headers").value("user-agent", ""),
              HasSubstr(" TilvesenApp/6.3.0 (platform=linux; app_version=6.3.0; app_build=63000; os_version="));
  std::optional<nlohmann::json> load = WaitForReport([](const auto& r) { return IsLoadReport(r, "/"); }, 30s);
  ASSERT_TRUE(load);
  EXPECT_EQ(*load, (nlohmann::json{{"kind", "load"}, {"page", "/"}, {"embedded", true}, {"bridge", true},
                                   {"pageState", true}}));
  ScreenshotOfThePage("home");
}

TEST_F(SurfaceTest, ThePagesThemeAndLanguageBecomeTheAppsAndAreSaved) {
  TILVESEN_E2E_REQUIRE_APP();
  StartAndWaitForHome();
  // The first report of the home page: the system theme, Turkish.
  ASSERT_TRUE(WaitUntil([&] {
    auto prefs = ReadPreferences();
    return prefs && prefs->value("page_lang", "") == "tr";
  }, 20s));
  // The app's theme was already the system's: nothing to save.
  EXPECT_EQ(ReadPreferences()->value("theme_mode", "system"), "system");
  // Ana sayfa, Görünüm: the appearance page.
  ASSERT_TRUE(Press(Tabs(2)));
  ASSERT_TRUE(WaitForReport([](const auto& r) { return IsLoadReport(r, "/gorunum"); }, 30s));
  // Six links, then "Koyu" (dark); five further on "العربية".
  ASSERT_TRUE(Press(Tabs(7)));
  ASSERT_TRUE(WaitUntil([&] { return ReadPreferences()->value("theme_mode", "") == "dark"; }, 20s))
      << ReadPreferences()->dump();
  ASSERT_TRUE(Press(Tabs(5)));
  ASSERT_TRUE(WaitUntil([&] { return ReadPreferences()->value("page_lang", "") == "ar"; }, 20s))
      << ReadPreferences()->dump();
  EXPECT_EQ(ReadPreferences()->value("theme_mode", ""), "dark");
  ScreenshotOfThePage("dark-arabic");
}

TEST_F(SurfaceTest, OutsideLinksGoToTheDefaultBrowserAndThePageStays) {
  TILVESEN_E2E_REQUIRE_APP();
  StartAndWaitForHome();
  // Ana sayfa, Görünüm, Bağlantılar.
  ASSERT_TRUE(Press(Tabs(3)));
  ASSERT_TRUE(WaitForReport([](const auto& r) { return IsLoadReport(r, "/baglantilar"); }, 30s));
  // Six links, the www address, then another site.
  ASSERT_TRUE(Press(Tabs(8)));
  const std::string other = "https://" + hosts().foreign + "/makale";
  EXPECT_TRUE(WaitForBrowserUrl(other, 20s)) << ::testing::PrintToString(BrowserUrls());
  // Still the same page, its focus where it was: the http address, then the mail link.
  ASSERT_TRUE(Press(Tabs(2)));
  EXPECT_TRUE(WaitForBrowserUrl("mailto:destek@" + hosts().main + "?subject=Merhaba", 20s))
      << ::testing::PrintToString(BrowserUrls());
  EXPECT_EQ(LoadReports("/baglantilar"), 1u);
  // The browser may have sent the other site's first request before refusing it; its page never ran.
  for (const auto& entry : service().Reports()) {
    EXPECT_NE(entry.value("host", ""), hosts().foreign) << entry.dump();
  }
}

TEST_F(SurfaceTest, TheFirstStartClearsTheCacheAndTheSameVersionKeepsIt) {
  TILVESEN_E2E_REQUIRE_APP();
  const std::string stylesheet = hosts().Https("/static/site.css");
  StartAndWaitForHome();
  ASSERT_TRUE(WaitUntil([&] { return CacheHolds(stylesheet); }, 20s));
  EXPECT_EQ(ReadPreferences()->value("web_cache_version", ""), "6.3.0+63000");
  ASSERT_EQ(RequestsFor("/static/site.css").size(), 1u);
  app()->Stop(5s);

  // The same version: the stylesheet comes from the cache.
  ASSERT_TRUE(StartApp());
  ASSERT_TRUE(WaitUntil([&] { return LoadReports("/") == 2; }, 60s));
  EXPECT_EQ(RequestsFor("/static/site.css").size(), 1u);
  app()->Stop(5s);

  // Another version was stored: the cache is cleared before the home page loads.
  nlohmann::json prefs = *ReadPreferences();
  prefs["web_cache_version"] = "6.2.0+62000";
  WritePreferences(prefs);
  ASSERT_TRUE(StartApp());
  ASSERT_TRUE(WaitUntil([&] { return LoadReports("/") == 3; }, 60s));
  EXPECT_EQ(RequestsFor("/static/site.css").size(), 2u);
  EXPECT_EQ(ReadPreferences()->value("web_cache_version", ""), "6.3.0+63000");
}

}  // namespace
}  // namespace tilvesen::e2e
