// The home screen and its device services with the real program in the sandbox.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

#include "e2e/harness/e2e_test.h"
#include "l10n/app_localizations.h"
#include "src/presentation/status_text.h"

namespace tilvesen::e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* kPython = "/usr/bin/python3";

class HomeTest : public E2eTest {
 protected:
  const AppLocalizations& tr() const { return lookupAppLocalizations("tr"); }
  std::string Title(LoadErrorKind kind) const { return std::string(statusText(tr(), kind).title); }
  // How a status screen is announced, up to its code, which the engine's error decides.
  std::string Announcement(LoadErrorKind kind) const {
    const StatusText status = statusText(tr(), kind);
    return std::string(status.title) + ". " + std::string(status.body) + " " + std::string(tr().errorCodePrefix());
  }

  bool StartTurkishApp(std::vector<std::string> env = {}) {
    env.push_back("LANG=tr_TR.UTF-8");
    return StartApp({}, env);
  }
  // What the desktop's screen reader is told, from a listener on the accessibility bus.
  std::unique_ptr<InsideProcess> Listen() {
    auto listener = StartInside(
        {kPython, (sandbox().scripts() / "atspi.py").string(), "announcements", "--timeout", "150"}, "announcements");
    EXPECT_TRUE(listener && WaitUntil([&] { return listener->Output().starts_with("ready"); }, 20s));
    return listener;
  }
  bool HeardStartingWith(InsideProcess& listener, const std::string& start, std::chrono::milliseconds bound) {
    return WaitUntil(
        [&] {
          const std::vector<std::string> lines = Lines(listener.Output());
          return std::any_of(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.starts_with(start); });
        },
        bound);
  }
  bool Heard(InsideProcess& listener, const std::string& text, std::chrono::milliseconds bound) {
    return WaitUntil([&] { return Lines(listener.Output()).size() > 0 && Count(Lines(listener.Output()), text) > 0; },
                     bound);
  }

  static std::vector<std::string> Lines(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      lines.push_back(line);
    }
    return lines;
  }
  static std::vector<std::string> FileLines(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return Lines(text.str());
  }
  static long Count(const std::vector<std::string>& lines, const std::string& line) {
    return std::count(lines.begin(), lines.end(), line);
  }
  // The X id of the app's visible top-level window, or empty.
  // Asked until it answers: on a busy machine one search can come back empty.
  std::string WindowId() {
    std::string id;
    WaitUntil(
        [&] {
          RunResult found = RunInside({"xdotool", "search", "--onlyvisible", "--name", "^Tilvesen$"}, 10s);
          std::istringstream ids(found.out);
          ids >> id;
          return !id.empty();
        },
        15s, 250ms);
    return id;
  }
  // How many times the service's home page ran its script in the browser.
  std::size_t Loads() const {
    std::size_t count = 0;
    for (const nlohmann::json& entry : service().Reports()) {
      const nlohmann::json& report = entry.at("report");
      count += report.value("kind", std::string()) == "load" && report.value("page", std::string()) == "/" ? 1 : 0;
    }
    return count;
  }
  bool WaitForPage(std::size_t loadsBefore, std::chrono::milliseconds bound) {
    const bool loaded = WaitUntil([&] { return Loads() > loadsBefore; }, bound);
    if (!loaded) {
      ADD_FAILURE() << "no page load; reports: " << ::testing::PrintToString(service().Reports());
    }
    return loaded;
  }
};

TEST_F(HomeTest, LoadingViewGoesOnlyAfterItsTimeAndThePagesSettling) {
  TILVESEN_E2E_REQUIRE_APP();
  ASSERT_TRUE(SetScenario({{"faults", {{{"path", "/"}, {"kind", "slow"}, {"delay_ms", 4000}, {"times", 1}}}}}));
  const std::string loading(tr().loadingLabel());
  ASSERT_TRUE(StartTurkishApp());
  ASSERT_TRUE(WaitForMappedWindow("Tilvesen", 60s)) << app()->Output();
  const auto shown = Clock::now();
  EXPECT_TRUE(WaitForAccessibleName(loading, 10s)) << AccessibleTree();
  Screenshot("home-loading-tr");
  // Watches from now on, so that the overlay's going is seen within a quarter of a second.
  auto watcher = StartInside({kPython, (sandbox().scripts() / "atspi.py").string(), "gone", loading, "--timeout", "60"},
                             "gone-watcher");
  ASSERT_TRUE(watcher);
  ASSERT_TRUE(WaitForRequest("/", 30s));
  const auto requested = Clock::now();
  ASSERT_TRUE(WaitUntil([&] { return Loads() > 0; }, 30s, 50ms));
  const auto loaded = Clock::now();
  ASSERT_TRUE(WaitUntil([&] { return !watcher->Running(); }, 60s, 20ms));
  const auto gone = Clock::now();
  ASSERT_EQ(watcher->Wait(1s), 0) << AccessibleTree();
  // Observed from outside, each moment is seen a little late; the bounds allow for that.
  EXPECT_GE(gone - shown, 2800ms);
  EXPECT_GE(gone - requested, 4000ms);
  EXPECT_GE(gone - loaded, 450ms) << "the overlay should stay a while after the page loaded";
  Screenshot("home-website-tr");
}

TEST_F(HomeTest, RefusedConnectionShowsCannotConnectAndTryAgainRecovers) {
  TILVESEN_E2E_REQUIRE_APP();
  ASSERT_TRUE(StartTurkishApp());
  ASSERT_TRUE(WaitForPage(0, 120s)) << app()->Output();
  // The listener has seen the app's window before anything is announced, as a screen reader has.
  auto listener = Listen();
  ASSERT_TRUE(StopService());
  // The page goes; trying again meets a refused connection.
  ASSERT_TRUE(KillWebProcess());
  ASSERT_TRUE(WaitForAccessibleName(Title(LoadErrorKind::crashed), 30s)) << AccessibleTree();
  ASSERT_TRUE(PressAccessible(std::string(tr().tryAgainButton())));
  const std::string title = Title(LoadErrorKind::cannotConnect);
  ASSERT_TRUE(WaitForAccessibleName(title, 30s)) << AccessibleTree() << app()->Output();
  EXPECT_TRUE(HeardStartingWith(*listener, Announcement(LoadErrorKind::cannotConnect), 20s)) << listener->Output();
  EXPECT_FALSE(BrowserShown()) << "the browser should be covered";
  Screenshot("home-status-tr");

  ASSERT_TRUE(StartService());
  const std::size_t before = Loads();
  ASSERT_TRUE(PressAccessible(std::string(tr().tryAgainButton())));
  EXPECT_TRUE(WaitForPage(before, 30s));
  EXPECT_TRUE(WaitForAccessibleGone(title, 10s));
  EXPECT_TRUE(BrowserShown()) << AccessibleTree();
  Screenshot("home-website-tr");
}

TEST_F(HomeTest, NetworkComingBackWhileOfflineReloadsByItself) {
  TILVESEN_E2E_REQUIRE_APP();
  ASSERT_TRUE(StopService());
  ASSERT_TRUE(GoOffline());
  auto listener = Listen();
  ASSERT_TRUE(StartTurkishApp());
  // Offline, a refused connection is shown as no connection at all.
  ASSERT_TRUE(WaitForAccessibleName(Title(LoadErrorKind::offline), 120s)) << AccessibleTree() << app()->Output();
  ASSERT_TRUE(StartService());
  ASSERT_TRUE(GoOnline());
  EXPECT_TRUE(Heard(*listener, std::string(tr().connectionBackReloadingNotice()), 30s)) << listener->Output();
  EXPECT_TRUE(WaitForPage(0, 30s));
  EXPECT_TRUE(WaitForAccessibleGone(Title(LoadErrorKind::offline), 10s));
}

// A notice while the page is shown goes to the system once, and not to the page's live region too:
// a reader that speaks both would say it twice.
TEST_F(HomeTest, NoticeOverThePageIsToldByTheSystemOnly) {
  TILVESEN_E2E_REQUIRE_APP();
  ASSERT_TRUE(StartTurkishApp());
  ASSERT_TRUE(WaitForPage(0, 120s)) << app()->Output();
  auto listener = Listen();
  ASSERT_TRUE(GoOffline());
  const std::string lost(tr().connectionLostNotice());
  EXPECT_TRUE(Heard(*listener, lost, 30s)) << listener->Output();
  ASSERT_TRUE(GoOnline());
  const std::string back(tr().connectionBackNotice());
  EXPECT_TRUE(Heard(*listener, back, 30s)) << listener->Output();
  EXPECT_EQ(Count(Lines(listener->Output()), lost), 1) << listener->Output();
  // By now the page would long have shown the first one.
  EXPECT_FALSE(WaitForReport(
      [&](const nlohmann::json& report) { return report.value("kind", std::string()) == "announced"; }, 0ms));
}

TEST_F(HomeTest, KilledWebProcessShowsCrashedAndTryAgainRecovers) {
  TILVESEN_E2E_REQUIRE_APP();
  ASSERT_TRUE(StartTurkishApp());
  ASSERT_TRUE(WaitForPage(0, 120s)) << app()->Output();
  ASSERT_TRUE(KillWebProcess());
  ASSERT_TRUE(WaitForAccessibleName(Title(LoadErrorKind::crashed), 30s)) << AccessibleTree();
  const std::size_t before = Loads();
  ASSERT_TRUE(PressAccessible(std::string(tr().tryAgainButton())));
  EXPECT_TRUE(WaitForAccessibleGone(Title(LoadErrorKind::crashed), 20s));
  EXPECT_TRUE(WaitForPage(before, 30s));
}

// Nothing is typed or clicked while the page hangs: the app notices by itself, and trying again
// reaches the service although the hung page never gave up.
TEST_F(HomeTest, HungPageShowsCrashedByItselfAndTryAgainLoadsAfresh) {
  TILVESEN_E2E_REQUIRE_APP();
  // The page comes late, so that the listener is ready before anything hangs: walking a tree
  // that runs into a hung page's document waits for it in vain.
  ASSERT_TRUE(SetScenario({{"faults", {{{"path", "/"}, {"kind", "hang"}, {"delay_ms", 10000}, {"times", 1}}}}}));
  ASSERT_TRUE(StartTurkishApp());
  ASSERT_TRUE(WaitForRequest("/", 60s)) << app()->Output();
  auto listener = Listen();
  ASSERT_TRUE(listener);
  ASSERT_TRUE(WaitForReport([](const nlohmann::json& report) { return report.value("kind", std::string()) == "hang"; },
                            60s))
      << app()->Output();
  // The watch sees a hang within 8 s (a round trip every 3 s, 5 s to answer); here the machine
  // may be busy with other tests, and what counts is that nothing had to be typed.
  EXPECT_TRUE(Heard(*listener, Announcement(LoadErrorKind::crashed) + "WV2 PROCESS 2", 25s)) << listener->Output();
  EXPECT_TRUE(WaitForAccessibleName(tr().errorCode("WV2 PROCESS 2"), 30s)) << AccessibleTree();
  Screenshot("home-hung-tr");

  const std::size_t before = Loads();
  ASSERT_TRUE(PressAccessible(std::string(tr().tryAgainButton())));
  EXPECT_TRUE(WaitForPage(before, 30s));
  EXPECT_EQ(RequestsFor("/").size(), 2u);
  EXPECT_TRUE(WaitForAccessibleGone(Title(LoadErrorKind::crashed), 10s));
  EXPECT_TRUE(BrowserShown()) << AccessibleTree();
  Screenshot("home-hung-recovered-tr");
}

// An error answer in a type no browser shows is still the server's error.
TEST_F(HomeTest, ErrorAnswerOfATypeNoBrowserShowsGivesItsStatusScreen) {
  TILVESEN_E2E_REQUIRE_APP();
  ASSERT_TRUE(SetScenario({{"faults",
                            {{{"path", "/"},
                              {"kind", "status"},
                              {"status", 503},
                              {"content_type", "application/octet-stream"},
                              {"times", 1}}}}}));
  ASSERT_TRUE(StartTurkishApp());
  const std::string title = Title(LoadErrorKind::serverBusy);
  ASSERT_TRUE(WaitForAccessibleName(title, 120s)) << AccessibleTree() << app()->Output();
  EXPECT_TRUE(WaitForAccessibleName(tr().errorCode("HTTP 503"), 5s)) << AccessibleTree();
  Screenshot("home-unshown-503-tr");
  const std::size_t before = Loads();
  ASSERT_TRUE(PressAccessible(std::string(tr().tryAgainButton())));
  EXPECT_TRUE(WaitForPage(before, 30s));
  EXPECT_TRUE(WaitForAccessibleGone(title, 10s));
  EXPECT_EQ(RequestsFor("/").size(), 2u);
}

TEST_F(HomeTest, MissingPageShowsNotFoundAndGoHomeWorks) {
  TILVESEN_E2E_REQUIRE_APP();
  ASSERT_TRUE(SetScenario({{"faults", {{{"path", "/"}, {"kind", "status"}, {"status", 404}, {"times", 1}}}}}));
  ASSERT_TRUE(StartTurkishApp());
  ASSERT_TRUE(WaitForAccessibleName(Title(LoadErrorKind::notFound), 120s)) << AccessibleTree() << app()->Output();
  const std::size_t before = Loads();
  ASSERT_TRUE(PressAccessible(std::string(tr().goHomeButton())));
  EXPECT_TRUE(WaitForPage(before, 30s));
  EXPECT_TRUE(WaitForAccessibleGone(Title(LoadErrorKind::notFound), 10s));
  EXPECT_EQ(RequestsFor("/").size(), 2u);
}

TEST_F(HomeTest, IdleInhibitionHeldWhileShownAndReleasedWhenMinimised) {
  TILVESEN_E2E_REQUIRE_APP();
  const fs::path calls = sandbox().workdir() / "logs" / "session-manager.calls";
  auto manager = StartInside({(sandbox().scripts() / "session-manager").string(), calls.string()}, "session-manager");
  ASSERT_TRUE(manager);
  ASSERT_TRUE(WaitUntil([&] { return !FileLines(calls).empty(); }, 15s)) << manager->Output();
  ASSERT_TRUE(StartApp());
  ASSERT_TRUE(WaitForMappedWindow("Tilvesen", 60s)) << app()->Output();
  // GTK's idle flag is 8.
  ASSERT_TRUE(WaitUntil([&] { return FileLines(calls).back().starts_with("Inhibit 1 8 "); }, 30s))
      << ::testing::PrintToString(FileLines(calls));

  // An unmapped toplevel is a minimised one to GTK, as when a window manager iconifies it.
  const std::string window = WindowId();
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(RunInside({"xdotool", "windowunmap", window}, 10s).ok());
  EXPECT_TRUE(WaitUntil([&] { return FileLines(calls).back() == "Uninhibit 1"; }, 20s))
      << ::testing::PrintToString(FileLines(calls));
  ASSERT_TRUE(RunInside({"xdotool", "windowmap", window}, 10s).ok());
  EXPECT_TRUE(WaitUntil([&] { return FileLines(calls).back().starts_with("Inhibit 2 8 "); }, 20s))
      << ::testing::PrintToString(FileLines(calls));
  // Held once at a time: every request after the first followed a release.
  EXPECT_EQ(FileLines(calls).size(), 4u) << ::testing::PrintToString(FileLines(calls));
  EXPECT_TRUE(app()->Running());

  // The session ending while it is held: released, and a clean end.
  app()->Stop(10s);
  std::optional<int> status = app()->Wait(1s);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 0) << app()->Output();
  EXPECT_EQ(FileLines(calls).back(), "Uninhibit 2") << ::testing::PrintToString(FileLines(calls));
}

TEST_F(HomeTest, ChimeReachesTheAudioOutputOnce) {
  TILVESEN_E2E_REQUIRE_APP();
  const fs::path audio = sandbox().workdir() / "logs" / "audio.log";
  ASSERT_TRUE(StartApp(
      {}, {std::string("GST_PLUGIN_PATH=") + TILVESEN_E2E_GST_AUDIO, "TILVESEN_TEST_AUDIO_LOG=" + audio.string()}));
  ASSERT_TRUE(WaitUntil([&] { return FileLines(audio).size() >= 2; }, 60s)) << app()->Output();
  // The whole chime, 1.2 s of 16-bit mono at 44.1 kHz, once; and nothing more later.
  std::this_thread::sleep_for(3s);
  EXPECT_EQ(FileLines(audio), (std::vector<std::string>{"play", "bytes 105840"}));
}

TEST_F(HomeTest, ScreensInArabic) {
  TILVESEN_E2E_REQUIRE_APP();
  const AppLocalizations& ar = lookupAppLocalizations("ar");
  ASSERT_TRUE(SetScenario({{"faults", {{{"path", "/"}, {"kind", "slow"}, {"delay_ms", 8000}, {"times", 1}}}}}));
  ASSERT_TRUE(StartApp({}, {"LANG=ar_EG.UTF-8"}));
  ASSERT_TRUE(WaitForAccessibleName(std::string(ar.loadingLabel()), 120s)) << AccessibleTree() << app()->Output();
  ASSERT_TRUE(WaitForRequest("/", 30s));
  Screenshot("home-loading-ar");
  // The service goes away while the page is on its way: a status view explains it in Arabic, as no
  // page has reported its own language yet.
  ASSERT_TRUE(StopService());
  const std::string retry(ar.tryAgainButton());
  ASSERT_TRUE(WaitForAccessibleName(retry, 30s)) << AccessibleTree();
  Screenshot("home-status-ar");
  ASSERT_TRUE(StartService());
  ASSERT_TRUE(PressAccessible(retry));
  ASSERT_TRUE(WaitForPage(0, 30s));
  EXPECT_TRUE(WaitForAccessibleGone(retry, 10s));
  Screenshot("home-website-ar");
}

}  // namespace
}  // namespace tilvesen::e2e
