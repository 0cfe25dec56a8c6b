// Update prompts with the real program in the sandbox: the stand-in's manifests decide what shows.
#include <thread>

#include "e2e/harness/e2e_test.h"
#include "l10n/app_localizations.h"

namespace tilvesen::e2e {
namespace {

class UpdateTest : public E2eTest {
 protected:
  // The stand-in's pages report Turkish, and the app follows the page's language.
  const AppLocalizations& tr() const { return lookupAppLocalizations("tr"); }
  std::string Download() const { return hosts().Https("/indir/tilvesen_99.0_amd64.deb"); }
  // A release the running version is older than; a minimum above the running version when `required`.
  nlohmann::json Manifests(bool required) const {
    nlohmann::json scenario = {
        {"release", {{"json", {{"version", "99.0"}, {"installer", Download()}}}}}};
    if (required) {
      scenario["minimum"] = {{"json", {{"linux", "99.0"}, {"windows", "1.0"}}}};
    }
    return scenario;
  }
  bool StartTurkishApp() { return StartApp({}, {"LANG=tr_TR.UTF-8"}); }

  bool Shows(const std::string& text) { return AccessibleTree().find(text) != std::string::npos; }
};

TEST_F(UpdateTest, TheSuggestionComesAfterTheLoadingViewCoversTheBrowserAndLaterUncoversIt) {
  TILVESEN_E2E_REQUIRE_APP();
  ASSERT_TRUE(SetScenario(Manifests(false)));
  const std::string title(tr().updateSuggestionTitle()), loading(tr().loadingLabel());
  ASSERT_TRUE(StartTurkishApp());
  ASSERT_TRUE(WaitForMappedWindow("Tilvesen", 60s)) << app()->Output();
  // Until the dialog shows, the loading view is seen with no dialog; once it shows, never both.
  bool together = false;
  ASSERT_TRUE(WaitUntil(
      [&] {
        const std::string tree = AccessibleTree();
        together = together || (tree.find(title) != std::string::npos && tree.find(loading) != std::string::npos);
        return tree.find(title) != std::string::npos;
      },
      60s, 200ms))
      << AccessibleTree();
  EXPECT_FALSE(together);
  EXPECT_FALSE(Shows(loading));
  EXPECT_FALSE(BrowserShown()) << AccessibleTree();
  Screenshot("update-suggestion-tr");
  ASSERT_TRUE(PressAccessible(std::string(tr().updateSuggestionLater()))) << AccessibleTree();
  EXPECT_TRUE(WaitForAccessibleGone(title, 10s));
  EXPECT_TRUE(WaitUntil([&] { return BrowserShown(); }, 10s)) << AccessibleTree();
  EXPECT_TRUE(BrowserUrls().empty());
}

TEST_F(UpdateTest, UpdateHandsTheDownloadToTheBrowser) {
  TILVESEN_E2E_REQUIRE_APP();
  ASSERT_TRUE(SetScenario(Manifests(false)));
  ASSERT_TRUE(StartTurkishApp());
  ASSERT_TRUE(WaitForAccessibleName(std::string(tr().updateSuggestionTitle()), 60s)) << AccessibleTree();
  ASSERT_TRUE(PressAccessible(std::string(tr().updateSuggestionConfirm())));
  EXPECT_TRUE(WaitForBrowserUrl(Download(), 20s)) << ::testing::PrintToString(BrowserUrls());
  EXPECT_TRUE(WaitUntil([&] { return BrowserShown(); }, 10s)) << AccessibleTree();
}

TEST_F(UpdateTest, TheRequirementStaysAndDownloadsOnEachPress) {
  TILVESEN_E2E_REQUIRE_APP();
  ASSERT_TRUE(SetScenario(Manifests(true)));
  const std::string title(tr().updateRequiredTitle());
  ASSERT_TRUE(StartTurkishApp());
  ASSERT_TRUE(WaitForAccessibleName(title, 60s)) << AccessibleTree();
  Screenshot("update-required-tr");
  ASSERT_TRUE(RunInside({"xdotool", "key", "Escape", "alt+Left"}, 10s).ok());
  ASSERT_TRUE(PressAccessible(std::string(tr().updateRequiredConfirm())));
  ASSERT_TRUE(WaitForBrowserUrl(Download(), 20s));
  ASSERT_TRUE(PressAccessible(std::string(tr().updateRequiredConfirm())));
  EXPECT_TRUE(WaitUntil([&] { return BrowserUrls().size() == 2; }, 20s)) << ::testing::PrintToString(BrowserUrls());
  // Still there, the browser still covered.
  std::this_thread::sleep_for(3s);
  EXPECT_TRUE(Shows(title));
  EXPECT_FALSE(BrowserShown());
}

TEST_F(UpdateTest, NoPromptOverAStatusView) {
  TILVESEN_E2E_REQUIRE_APP();
  nlohmann::json scenario = Manifests(false);
  scenario["faults"] = {{{"path", "/"}, {"kind", "status"}, {"status", 503}}};
  ASSERT_TRUE(SetScenario(scenario));
  ASSERT_TRUE(StartTurkishApp());
  ASSERT_TRUE(WaitForAccessibleName(std::string(tr().serverBusyTitle()), 60s)) << AccessibleTree();
  // Well past the loading view's time: the check waits while a status view shows.
  std::this_thread::sleep_for(6s);
  EXPECT_FALSE(Shows(std::string(tr().updateSuggestionTitle())));
  EXPECT_TRUE(RequestsFor("/indir/linux.json").empty());
}

}  // namespace
}  // namespace tilvesen::e2e
