/*
 * Drives the home screen's logic without a window: the fixture builds a HomeScreenState from
 * fakes, then plays the browser through its callbacks, the network through a shared handler slot
 * and time through two hand-moved clocks. Effects land in log_ for browser commands, in spoken_
 * for system announcements and in a few counters. A test usually calls Start, brings about a
 * situation, clears the logs and checks what one more step adds. Several tests call Start
 * repeatedly in a loop, so whatever the fixture itself holds carries over between passes.
 */
#include "src/home/home_screen_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_timers.h"
#include "unit/app/home/home_fakes.h"
#include "src/web_surface/web_config.h"

namespace tilvesen {
namespace {

using namespace std::chrono_literals;
using testing::FakeController;
using testing::FakeLauncher;
using testing::FakeMonitor;
using testing::FakeTimeline;
using Log = std::vector<std::string>;
using K = LoadErrorKind;

const std::string kTrusted = "https://tilvesen.example/ders/7";
const std::string kOutside = "https://elsewhere.example/ders/7";

// Stands for an update check that is over at once.
engine::Task<void> Nothing() { co_return; }

// Spells the kind as its number, so expected announcements do not depend on the wording of the
// real texts.
std::string Status(K kind) { return "status " + std::to_string(static_cast<int>(kind)); }

class HomeScreenStateTest : public ::testing::Test {
 protected:
  // The screen is set up with the first connectivity report `first` (absent: the request fails).
  void Start(std::optional<std::vector<ConnectionType>> first = std::vector<ConnectionType>{ConnectionType::wifi},
             bool browser = true) {
    // On a repeated Start the assignment destroys the previous state before setUp runs on the new
    // one. Both share changes_, so a subscription dropped by the old state clears the slot before
    // the new one fills it.
    state_ = std::make_unique<HomeScreenState>(HomeScreenState::Parts{
        .lifecycle = lifecycle_,
        .launcher = launcher_,
        .wakeLock = std::make_unique<testing::NullWakeLock>(),
        .connectivity = std::make_unique<FakeMonitor>(std::move(first), changes_),
        .clock = timeline_.clock(),
        .timers = timeline_,
        .localNow = [this] { return localNow_; },
        .texts = [this]() -> const AppLocalizations& { return lookupAppLocalizations(language_); },
        .statusAnnouncement = [](const LoadError& error, const AppLocalizations&) { return Status(error.kind()); },
        .announceToSystem = [this](const std::string& text,
                                   bool rtl) { spoken_.push_back(text + (rtl ? " (rtl)" : "")); },
        .runUpdateCheck =
            [this](UpdateCheck::PromptCallback onPrompt) {
              // Counts the check and keeps its callback, so a test can later act out a prompt
              // opening and closing.
              ++updateChecks_;
              onPrompt_ = std::move(onPrompt);
              return Nothing();
            },
        .prepareChime = [this] { ++chimePrepared_; },
        .rebuild = [this] { ++rebuilds_; },
    });
    state_->setUp();
    callbacks_ = state_->callbacks(nullptr);
    // Without onCreated the state has no controller, as in the time before the browser exists.
    if (browser) {
      callbacks_.onCreated(controller_);
    }
  }
  void Fail(K kind, std::optional<std::string> url = std::nullopt) {
    // The code carries the number of the kind passed in, which shows later whether it survived a
    // change of kind.
    callbacks_.onLoadFailed(LoadError(kind, "WV2 " + std::to_string(static_cast<int>(kind)), std::move(url)));
  }
  // The page loads and the loading overlay goes.
  void FinishSplash() {
    state_->firstFrameShown();
    callbacks_.onLoadStarted();
    callbacks_.onLoadFinished();
    // Counts from the current time, because the timeline runs on when a test calls Start again.
    timeline_.advanceTo(timeline_.now() + 3s);
    ASSERT_TRUE(state_->splashDone());
  }
  // Calls the slot directly, so it needs a live subscription: use it after Start and before
  // dispose.
  void Connectivity(bool online) { (*changes_)({online ? ConnectionType::ethernet : ConnectionType::none}); }
  void Clear() {
    log_.clear();
    spoken_.clear();
  }

  AppLifecycle lifecycle_;
  FakeLauncher launcher_;
  FakeTimeline timeline_;
  // The wall clock, moved by hand and independent of timeline_, which drives the timers.
  std::chrono::system_clock::time_point localNow_{};
  std::string language_ = "en";
  std::shared_ptr<ConnectivityMonitor::ChangeHandler> changes_ = std::make_shared<ConnectivityMonitor::ChangeHandler>();
  Log log_;
  // Holds a pointer to log_, so it has to be declared after it. The same controller serves every
  // Start, and its flags keep their values between passes.
  FakeController controller_{&log_};
  Log spoken_;
  int updateChecks_ = 0;
  UpdateCheck::PromptCallback onPrompt_;
  int chimePrepared_ = 0;
  int rebuilds_ = 0;
  // Declared after the lifecycle, launcher, timeline and controller it works with, so it is
  // destroyed before them.
  std::unique_ptr<HomeScreenState> state_;
  WebSurfaceCallbacks callbacks_;
};

TEST_F(HomeScreenStateTest, StartsLoadingAndPreparesTheChimeOnce) {
  Start();
  EXPECT_FALSE(state_->splashDone());
  EXPECT_TRUE(state_->overlayShown());
  EXPECT_EQ(chimePrepared_, 1);
  // The first report, online here, announces nothing.
  EXPECT_TRUE(spoken_.empty());
  EXPECT_TRUE(log_.empty());
}

// While offline, the three connection failures are shown as offline, whereas notFound and crashed
// keep their kind because a missing network does not explain them. The code still names the
// original failure: an offline timeout has kind offline and the code built from timeout.
TEST_F(HomeScreenStateTest, FailureWhileOfflineKeepsItsCodeAsOffline) {
  struct Case {
    bool offline;
    K failed;
    K shown;
  };
  const std::vector<Case> cases = {
      {true, K::timeout, K::offline},   {true, K::cannotConnect, K::offline}, {true, K::hostLookup, K::offline},
      {true, K::notFound, K::notFound}, {true, K::crashed, K::crashed},       {false, K::timeout, K::timeout},
  };
  for (const auto& c : cases) {
    Start(std::vector<ConnectionType>{c.offline ? ConnectionType::none : ConnectionType::wifi});
    Fail(c.failed, kTrusted);
    ASSERT_TRUE(state_->error().has_value());
    EXPECT_EQ(state_->error()->kind(), c.shown) << static_cast<int>(c.failed);
    EXPECT_EQ(state_->error()->code(), "WV2 " + std::to_string(static_cast<int>(c.failed)));
    EXPECT_EQ(state_->error()->url(), kTrusted);
  }
}

TEST_F(HomeScreenStateTest, ErrorsCoverTheBrowserAndAreAnnouncedOncePerKind) {
  Start();
  Fail(K::timeout);
  Fail(K::timeout);
  Fail(K::serverError);
  // The second timeout is not spoken again, but a different kind is. Covering is not filtered this
  // way, so three failures send three commands.
  EXPECT_EQ(spoken_, (Log{Status(K::timeout), Status(K::serverError)}));
  EXPECT_EQ(log_, (Log{"setCovered 1", "setCovered 1", "setCovered 1"}));
  Clear();
  // A finished load is what removes the error and uncovers the browser, and it does so without an
  // announcement.
  callbacks_.onLoadFinished();
  EXPECT_FALSE(state_->error().has_value());
  EXPECT_EQ(log_, (Log{"setCovered 0"}));
  EXPECT_TRUE(spoken_.empty());
}

TEST_F(HomeScreenStateTest, AnnouncementsFollowTheLanguagesDirection) {
  language_ = "ar";
  Start();
  Fail(K::crashed);
  EXPECT_EQ(spoken_, (Log{Status(K::crashed) + " (rtl)"}));
}

// A load start proves that the browser runs, which is enough to clear webViewOutdated. A
// serverError has to stay, since the new load may fail as well.
TEST_F(HomeScreenStateTest, LoadStartClearsOnlyAnOutdatedBrowser) {
  for (K kind : {K::webViewOutdated, K::serverError}) {
    Start();
    Fail(kind);
    callbacks_.onLoadStarted();
    EXPECT_EQ(state_->error().has_value(), kind != K::webViewOutdated) << static_cast<int>(kind);
  }
}

// Two conditions must hold together: a load has started at least once and no error is shown. The
// start is remembered while an error covers the browser, so clearing the error is enough to bring
// it to the front.
TEST_F(HomeScreenStateTest, TheBrowserIsInFrontFromItsFirstLoadStartWhileNoErrorCoversIt) {
  Start();
  EXPECT_FALSE(state_->browserInFront());
  Fail(K::cannotConnect);
  EXPECT_FALSE(state_->browserInFront()) << "a failure before any load start";
  callbacks_.onLoadStarted();
  EXPECT_FALSE(state_->browserInFront()) << "covered by the error";
  const int before = rebuilds_;
  callbacks_.onLoadFinished();
  EXPECT_TRUE(state_->browserInFront());
  // The screen has to be rebuilt for the change to become visible; the exact number of rebuilds is
  // left open.
  EXPECT_GT(rebuilds_, before);
  Fail(K::serverError);
  EXPECT_FALSE(state_->browserInFront());
  callbacks_.onLoadStarted();
  callbacks_.onLoadFinished();
  EXPECT_TRUE(state_->browserInFront());
}

TEST_F(HomeScreenStateTest, ConnectivityChanges) {
  struct Case {
    const char* name;
    bool startOnline;
    std::optional<K> shown;
    std::optional<std::string> url;
    bool online;
    Log spoken;
    Log commands;
  };
  const std::string home = "load " + WebConfig::home();
  // With no error the page itself speaks, so the text appears among the commands. With an error
  // the page is covered: a loss is silent, and a return is spoken by the system and followed by a
  // reload, but only for network errors. The reload takes the failed address if it is trusted and
  // the home address otherwise, so kOutside and an absent address both lead home. notFound would
  // not be cured by a connection, so nothing happens.
  const std::vector<Case> cases = {
      {"lost, nothing shown", true, std::nullopt, std::nullopt, false, {}, {"announce Internet connection lost."}},
      {"back, nothing shown", false, std::nullopt, std::nullopt, true, {}, {"announce Internet connection is back."}},
      {"lost while an error shows", true, K::serverError, kTrusted, false, {}, {}},
      {"back with a network error on a trusted page",
       false,
       K::timeout,
       kTrusted,
       true,
       {"Internet connection is back. Reloading the page."},
       {"setCovered 0", "load " + kTrusted}},
      {"back with a network error elsewhere",
       false,
       K::cannotConnect,
       kOutside,
       true,
       {"Internet connection is back. Reloading the page."},
       {"setCovered 0", home}},
      {"back with a network error and no address",
       false,
       K::hostLookup,
       std::nullopt,
       true,
       {"Internet connection is back. Reloading the page."},
       {"setCovered 0", home}},
      {"back with notFound", false, K::notFound, kTrusted, true, {}, {}},
  };
  for (const auto& c : cases) {
    Start(std::vector<ConnectionType>{c.startOnline ? ConnectionType::wifi : ConnectionType::none});
    if (c.shown) {
      Fail(*c.shown, c.url);
    }
    // Drops the announcement and the cover command of the failure above, leaving only the effects
    // of the change.
    Clear();
    Connectivity(c.online);
    EXPECT_EQ(spoken_, c.spoken) << c.name;
    EXPECT_EQ(log_, c.commands) << c.name;
    EXPECT_EQ(state_->offline(), !c.online) << c.name;
  }
}

TEST_F(HomeScreenStateTest, FirstReportAnnouncesNothingEvenOffline) {
  Start(std::vector<ConnectionType>{ConnectionType::none});
  EXPECT_TRUE(state_->offline());
  EXPECT_TRUE(spoken_.empty());
  EXPECT_TRUE(log_.empty());
  // With no first answer, the first change is the initial report.
  Start(std::nullopt);
  // The request failed, so this change counts as the first report and is as silent as an answer
  // would have been.
  Connectivity(false);
  EXPECT_TRUE(state_->offline());
  EXPECT_TRUE(log_.empty());
}

// The page is asked first each time. Its refusal is why "again" appears in both lists, while
// "hello" stays with the page.
TEST_F(HomeScreenStateTest, NoticeGoesThroughThePageElseTheSystem) {
  Start();
  callbacks_.onNotice("hello");
  controller_.pageSpeaks = false;
  callbacks_.onNotice("again");
  EXPECT_EQ(log_, (Log{"announce hello", "announce again"}));
  EXPECT_EQ(spoken_, (Log{"again"}));
}

TEST_F(HomeScreenStateTest, RetryAndGoHome) {
  struct Case {
    std::optional<std::string> url;
    bool home;
    std::string load;
  };
  // Retry reuses the failed address only if it is trusted. The right host is not enough: another
  // port or plain http also leads home. goHome ignores the failed address even when it is trusted.
  const std::vector<Case> cases = {
      {kTrusted, false, kTrusted},
      {"https://tilvesen.example:8443/ders", false, WebConfig::home()},
      {"http://tilvesen.example/ders", false, WebConfig::home()},
      {kOutside, false, WebConfig::home()},
      {std::nullopt, false, WebConfig::home()},
      {kTrusted, true, WebConfig::home()},
  };
  for (const auto& c : cases) {
    Start();
    Fail(K::serverError, c.url);
    Clear();
    // Either action must uncover the browser before loading, as the expected order below shows.
    c.home ? state_->goHome() : state_->retry();
    EXPECT_FALSE(state_->error().has_value());
    EXPECT_EQ(log_, (Log{"setCovered 0", "load " + c.load})) << c.url.value_or("none");
  }
}

TEST_F(HomeScreenStateTest, BeforeTheBrowserExistsActionsOnlyClearAndTheSystemSpeaks) {
  // The false withholds the controller, so there is no page to speak or to load, and retry can
  // only clear the error.
  Start(std::vector<ConnectionType>{ConnectionType::wifi}, false);
  Fail(K::crashed, kTrusted);
  callbacks_.onNotice("note");
  state_->retry();
  state_->back();
  EXPECT_FALSE(state_->error().has_value());
  EXPECT_EQ(spoken_, (Log{Status(K::crashed), "note"}));
  EXPECT_TRUE(log_.empty());
}

TEST_F(HomeScreenStateTest, BackWithAndWithoutHistory) {
  for (bool history : {true, false}) {
    Start();
    controller_.history = history;
    Fail(K::notFound, kTrusted);
    Clear();
    state_->back();
    // Going back leaves the failed page and so clears the error; without history the error stays
    // because there is nothing to show instead.
    EXPECT_EQ(state_->error().has_value(), !history);
    // Without history the desktop app stays: nothing else happens.
    EXPECT_EQ(log_, (history ? Log{"canGoBack", "setCovered 0", "goBack"} : Log{"canGoBack"}));
  }
}

TEST_F(HomeScreenStateTest, OpenUpdatePageAnnouncesAFailure) {
  // The successful pass must come first: spoken_ is not cleared between passes, so a message from
  // the failing one would break its empty expectation.
  for (bool opens : {true, false}) {
    Start();
    launcher_.opens = opens;
    // Makes the page refuse, so that the failure text reaches spoken_.
    controller_.pageSpeaks = false;
    state_->openUpdatePage();
    EXPECT_EQ(launcher_.urls.back(), HomeScreenState::kWebView2Download);
    EXPECT_EQ(spoken_, (opens ? Log{} : Log{"The link could not be opened."}));
  }
}

// The check waits for both the end of the overlay and the absence of an error. Here the load
// finishes under the overlay, then an error outlasts the overlay, and only the next finished load
// meets both conditions and raises the count to 1.
TEST_F(HomeScreenStateTest, UpdateCheckOnlyOnceTheWebsiteShowsWithoutError) {
  Start();
  state_->firstFrameShown();
  callbacks_.onLoadStarted();
  callbacks_.onLoadFinished();
  EXPECT_EQ(updateChecks_, 0) << "loading overlay still shown";
  Fail(K::serverError);
  timeline_.advanceTo(3s);
  ASSERT_TRUE(state_->splashDone());
  EXPECT_EQ(updateChecks_, 0) << "an error is shown";
  callbacks_.onLoadFinished();
  EXPECT_EQ(updateChecks_, 1);
  callbacks_.onLoadFinished();
  EXPECT_EQ(updateChecks_, 1) << "not due again";
}

TEST_F(HomeScreenStateTest, ShownAfterAtLeast24HoursHiddenChecksAgain) {
  struct Case {
    std::chrono::hours hidden;
    bool errorShown;
    int checks;
  };
  // The limit is inclusive: 23 hours keep the count at 1 and 24 hours raise it to 2. With an error
  // shown, even 24 hours start no check.
  const std::vector<Case> cases = {{23h, false, 1}, {24h, false, 2}, {25h, false, 2}, {24h, true, 1}};
  for (const auto& c : cases) {
    Start();
    FinishSplash();
    ASSERT_EQ(updateChecks_, 1);
    if (c.errorShown) {
      Fail(K::serverError);
    }
    lifecycle_.report(AppLifecycleState::kHidden);
    // Only the wall clock moves while hidden; the timers' timeline stands still, so the span is
    // not measured by it.
    localNow_ += c.hidden;
    lifecycle_.report(AppLifecycleState::kResumed);
    EXPECT_EQ(updateChecks_, c.checks) << c.hidden.count() << "h";
    // The count belongs to the fixture and would otherwise make the next pass fail its check for
    // exactly 1.
    updateChecks_ = 0;
    lifecycle_ = AppLifecycle();
  }
}

TEST_F(HomeScreenStateTest, PromptCoversTheBrowserAndUncoversUnlessAnErrorShows) {
  Start();
  FinishSplash();
  ASSERT_TRUE(onPrompt_);
  Clear();
  engine::TaskScope tasks;
  tasks.Spawn(onPrompt_(true));
  tasks.Spawn(onPrompt_(false));
  Fail(K::serverError);
  tasks.Spawn(onPrompt_(false));
  // In order: the prompt opens, it closes with no error, the error covers the browser, and a
  // second close keeps it covered because the error is still there.
  EXPECT_EQ(log_, (Log{"setCovered 1", "setCovered 0", "setCovered 1", "setCovered 1"}));
}

// The browser may still call back after dispose, so each late callback, the timers and the
// connectivity slot must have no effect. splashDone stays false even after 10 seconds because the
// overlay had not finished when the state was disposed.
TEST_F(HomeScreenStateTest, NothingHappensAfterDispose) {
  Start();
  state_->dispose();
  Clear();
  Fail(K::timeout);
  callbacks_.onNotice("late");
  callbacks_.onLoadFinished();
  timeline_.advanceTo(10s);
  EXPECT_FALSE(state_->error().has_value());
  EXPECT_FALSE(state_->splashDone());
  EXPECT_TRUE(log_.empty());
  EXPECT_TRUE(spoken_.empty());
  EXPECT_EQ(*changes_, nullptr);
}

}  // namespace
}  // namespace tilvesen
