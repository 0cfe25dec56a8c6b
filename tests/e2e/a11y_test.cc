// What a blind user hears: Debian's screen reader (Orca) in the sandbox, on the real program, with
// a window manager activating windows as a desktop does. Orca is the judge, not our own listener.
#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

#include "e2e/harness/e2e_test.h"
#include "l10n/app_localizations.h"
#include "src/presentation/status_text.h"

namespace tilvesen::e2e {
namespace {

namespace fs = std::filesystem;
const char* kPython = "/usr/bin/python3";

class A11yTest : public E2eTest {
 protected:
  static const AppLocalizations& tr() { return lookupAppLocalizations("tr"); }
  static const AppLocalizations& ar() { return lookupAppLocalizations("ar"); }

  bool StartReader() { return StartWindowManager() && StartScreenReader(); }
  bool StartIn(const std::string& lang) { return StartApp({}, {"LANG=" + lang}); }

  bool PageLoaded(std::string_view page, std::chrono::milliseconds bound) {
    return WaitForReport(
               [&](const nlohmann::json& r) { return r.value("kind", "") == "load" && r.value("page", "") == page; },
               bound)
        .has_value();
  }

  // The index of the first utterance that contains `text` at or after `from`, if any.
  std::optional<size_t> IndexOf(std::string_view text, size_t from = 0) const {
    const std::vector<std::string> spoken = Spoken();
    for (size_t i = from; i < spoken.size(); ++i) {
      if (spoken[i].find(text) != std::string::npos) {
        return i;
      }
    }
    return std::nullopt;
  }

  // Whether `texts` were spoken in this order, each at or after the one before (one utterance may
  // hold several of them).
  bool SpokenInOrder(const std::vector<std::string>& texts, size_t from, std::chrono::milliseconds bound) {
    return WaitUntil(
        [&] {
          size_t at = from;
          for (const std::string& text : texts) {
            std::optional<size_t> found = IndexOf(text, at);
            if (!found) {
              return false;
            }
            at = *found;
          }
          return true;
        },
        bound, 200ms);
  }

  // Keys pressed in the app's window, as a user on the keyboard would.
  bool PressKeys(const std::vector<std::string>& keys) {
    std::vector<std::string> argv{"xdotool", "search", "--onlyvisible", "--name", "^Tilvesen$",
                                  "windowfocus", "--sync", "key", "--delay", "60"};
    argv.insert(argv.end(), keys.begin(), keys.end());
    return RunInside(argv, 30s).ok();
  }

  // Whether the reader's debug log has a line that contains `text`.
  bool ReaderLogHas(std::string_view text) {
    std::ifstream log(sandbox().workdir() / "logs" / "screen-reader.log");
    for (std::string line; std::getline(log, line);) {
      if (line.find(text) != std::string::npos) {
        return true;
      }
    }
    return false;
  }

  // The accessibility tree as `atspi.py tree` prints it: "<depth> <role> | <name>" a line.
  std::string Tree() { return RunInside({kPython, (sandbox().scripts() / "atspi.py").string(), "tree"}, 30s).out; }
};

// The page is the reader's as soon as the keyboard moves in it: its first link is read as a link.
TEST_F(A11yTest, ThePageIsReadFromTheKeyboardWithTheReaderStartedFirst) {
  TILVESEN_E2E_REQUIRE_APP();
  ASSERT_TRUE(StartReader()) << SpokenText();
  ASSERT_TRUE(StartIn("tr_TR.UTF-8"));
  ASSERT_TRUE(PageLoaded("/", 120s)) << app()->Output();
  const size_t before = Spoken().size();
  ASSERT_TRUE(PressKeys({"Tab"}));
  EXPECT_TRUE(WaitForSpoken("Ana sayfa link", 20s, before)) << SpokenText();
  ASSERT_TRUE(PressKeys({"Tab"}));
  EXPECT_TRUE(WaitForSpoken("Görünüm link", 20s, before)) << SpokenText();
}

// A page that loads is read by its title, with nothing pressed, and the view that holds it is not
// called disabled ("grayed").
TEST_F(A11yTest, ThePageIsReadWhenItLoads) {
  TILVESEN_E2E_REQUIRE_APP();
  ASSERT_TRUE(StartReader()) << SpokenText();
  ASSERT_TRUE(StartIn("tr_TR.UTF-8"));
  ASSERT_TRUE(PageLoaded("/", 120s)) << app()->Output();
  ASSERT_TRUE(WaitForSpoken("Ana sayfa – Tilvesen", 30s)) << SpokenText();
  EXPECT_THAT(Spoken(), ::testing::Not(::testing::Contains(::testing::HasSubstr("grayed")))) << SpokenText();
}

// A reader started after the app finds the keyboard on the view and reads the page's title.
TEST_F(A11yTest, ThePageIsReadWithTheReaderStartedAfterTheApp) {
  TILVESEN_E2E_REQUIRE_APP();
  ASSERT_TRUE(StartWindowManager());
  ASSERT_TRUE(StartIn("tr_TR.UTF-8"));
  ASSERT_TRUE(PageLoaded("/", 120s)) << app()->Output();
  ASSERT_TRUE(StartScreenReader()) << SpokenText();
  EXPECT_TRUE(WaitForSpoken("Ana sayfa – Tilvesen", 30s)) << SpokenText();
  EXPECT_THAT(Spoken(), ::testing::Not(::testing::Contains(::testing::HasSubstr("grayed")))) << SpokenText();
}

// A reader already on an element inside the page stays there when the page finishes loading.
TEST_F(A11yTest, AReaderInsideThePageStaysThereWhenItLoads) {
  TILVESEN_E2E_REQUIRE_APP();
  ASSERT_TRUE(SetScenario(
      {{"load_beacon", true}, {"faults", {{{"path", "/static/logo.svg"}, {"kind", "slow"}, {"delay_ms", 4000}}}}}));
  ASSERT_TRUE(StartReader()) << SpokenText();
  ASSERT_TRUE(StartIn("tr_TR.UTF-8"));
  // Its links are there while its logo still keeps it from loading.
  ASSERT_TRUE(WaitUntil([&] { return Tree().find("link | Ana sayfa") != std::string::npos; }, 120s, 200ms));
  ASSERT_TRUE(RequestsFor("/olcum/yuklendi").empty());
  ASSERT_TRUE(PressKeys({"Tab"}));
  ASSERT_TRUE(WaitForSpoken("Ana sayfa link", 20s)) << SpokenText();
  const size_t onLink = Spoken().size();
  // The page has loaded, as the reader sees it, and the app has had its word on it.
  ASSERT_TRUE(WaitForRequest("/olcum/yuklendi", 30s).has_value());
  ASSERT_TRUE(
      WaitUntil([&] { return ReaderLogHas("document:load-complete for [document web | Ana sayfa"); }, 30s, 200ms));
  ASSERT_TRUE(PressKeys({"Tab"}));
  EXPECT_TRUE(WaitForSpoken("Görünüm link", 20s, onLink)) << SpokenText();
  EXPECT_FALSE(IndexOf("Ana sayfa – Tilvesen", onLink).has_value()) << SpokenText();
}

// The page's document hangs below the web view, which is named after the page, and nothing of the
// app is named after a type.
TEST_F(A11yTest, TheTreeHoldsThePageUnderTheWebViewNamedAfterIt) {
  TILVESEN_E2E_REQUIRE_APP();
  ASSERT_TRUE(StartIn("tr_TR.UTF-8"));
  ASSERT_TRUE(PageLoaded("/", 120s)) << app()->Output();
  std::string tree;
  ASSERT_TRUE(WaitUntil(
      [&] {
        tree = Tree();
        return tree.find("document web | Ana sayfa – Tilvesen") != std::string::npos;
      },
      30s, 500ms))
      << tree;
  std::istringstream lines(tree);
  int viewDepth = -1;
  bool documentBelowView = false;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    int depth = 0;
    fields >> depth;
    if (line.find("| Ana sayfa – Tilvesen") != std::string::npos && line.find("document web") == std::string::npos &&
        viewDepth < 0) {
      viewDepth = depth;
    } else if (viewDepth >= 0 && line.find("document web") != std::string::npos) {
      documentBelowView = depth > viewDepth;
      break;
    }
    EXPECT_THAT(line, ::testing::Not(::testing::ContainsRegex("\\| (Gtk|WebKit|Gdk)[A-Za-z]+$"))) << tree;
  }
  EXPECT_GE(viewDepth, 0) << "no node named after the page above its document:\n" << tree;
  EXPECT_TRUE(documentBelowView) << tree;
}

// A status screen is read when it appears: its title, body and code line, then the button that has
// the focus.
TEST_F(A11yTest, AStatusScreenIsReadWhenItAppears) {
  TILVESEN_E2E_REQUIRE_APP();
  ASSERT_TRUE(StopService());
  ASSERT_TRUE(StartReader()) << SpokenText();
  const size_t before = Spoken().size();
  ASSERT_TRUE(StartIn("tr_TR.UTF-8"));
  const StatusText text = statusText(tr(), LoadErrorKind::cannotConnect);
  EXPECT_TRUE(SpokenInOrder({std::string(text.title), std::string(text.body), std::string(tr().errorCodePrefix()),
                             std::string(tr().tryAgainButton()) + " push button"},
                            before, 120s))
      << SpokenText() << app()->Output();
}

// While the page is shown, with the reader inside it, the network's notices are spoken.
TEST_F(A11yTest, ConnectionLostAndBackAreSpoken) {
  TILVESEN_E2E_REQUIRE_APP();
  ASSERT_TRUE(StartReader()) << SpokenText();
  ASSERT_TRUE(StartIn("tr_TR.UTF-8"));
  ASSERT_TRUE(PageLoaded("/", 120s)) << app()->Output();
  ASSERT_TRUE(PressKeys({"Tab"}));
  ASSERT_TRUE(WaitForSpoken("Ana sayfa link", 20s)) << SpokenText();
  const size_t before = Spoken().size();
  ASSERT_TRUE(GoOffline());
  EXPECT_TRUE(WaitForSpoken(tr().connectionLostNotice(), 30s, before)) << SpokenText();
  const size_t lost = Spoken().size();
  ASSERT_TRUE(GoOnline());
  EXPECT_TRUE(WaitForSpoken(tr().connectionBackNotice(), 30s, lost)) << SpokenText();
}

TEST_F(A11yTest, NetworkComingBackOverAStatusScreenIsSpoken) {
  TILVESEN_E2E_REQUIRE_APP();
  ASSERT_TRUE(StopService());
  ASSERT_TRUE(GoOffline());
  ASSERT_TRUE(StartReader()) << SpokenText();
  ASSERT_TRUE(StartIn("tr_TR.UTF-8"));
  const StatusText offline = statusText(tr(), LoadErrorKind::offline);
  ASSERT_TRUE(WaitForSpoken(offline.title, 120s)) << SpokenText() << app()->Output();
  const size_t before = Spoken().size();
  ASSERT_TRUE(StartService());
  ASSERT_TRUE(GoOnline());
  EXPECT_TRUE(WaitForSpoken(tr().connectionBackReloadingNotice(), 30s, before)) << SpokenText();
}

TEST_F(A11yTest, ArabicReachesTheReaderAsArabic) {
  TILVESEN_E2E_REQUIRE_APP();
  ASSERT_TRUE(StopService());
  ASSERT_TRUE(StartReader()) << SpokenText();
  ASSERT_TRUE(StartIn("ar_EG.UTF-8"));
  const StatusText text = statusText(ar(), LoadErrorKind::cannotConnect);
  EXPECT_TRUE(SpokenInOrder({std::string(text.title), std::string(text.body)}, 0, 120s))
      << SpokenText() << app()->Output();
}

}  // namespace
}  // namespace tilvesen::e2e
