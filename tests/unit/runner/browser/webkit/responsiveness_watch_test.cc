// The responsiveness watch on the real main loop, with a page that answers when the test says.
#include "browser/webkit/responsiveness_watch.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "support/main_loop.h"

namespace tilvesen::browser {
namespace {

using std::chrono::milliseconds;
using testing::RunUntil;

constexpr ResponsivenessWatch::Timing kFast{milliseconds(10), milliseconds(60)};
// Many intervals and bounds: time enough for anything the watch would do.
constexpr milliseconds kQuiet(400);

void RunFor(milliseconds span) {
  RunUntil([] { return false; }, span);
}

class ResponsivenessWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    watch_ = std::make_unique<ResponsivenessWatch>(
        [this](std::function<void()> answered) {
          ++probes_;
          if (answering_) {
            answered();
          } else {
            unanswered_.push_back(std::move(answered));
          }
        },
        [this](bool responsive) { changes_.push_back(responsive); },
        [this] {
          ++waiting_asked_;
          return waiting_;
        },
        kFast);
  }

  // Answers every round trip still out, as a page that is back.
  void AnswerAll() {
    auto unanswered = std::move(unanswered_);
    unanswered_.clear();
    for (auto& answered : unanswered) {
      answered();
    }
  }

  std::unique_ptr<ResponsivenessWatch> watch_;
  bool answering_ = true;
  bool waiting_ = false;  // the page waits for its user
  int waiting_asked_ = 0;
  int probes_ = 0;
  std::vector<std::function<void()>> unanswered_;
  std::vector<bool> changes_;
};

TEST_F(ResponsivenessWatchTest, AnAnsweringPageIsAskedAgainAndAgainAndNeverReported) {
  watch_->SetWatching(true);
  ASSERT_TRUE(RunUntil([&] { return probes_ >= 5; }));
  EXPECT_TRUE(changes_.empty());
  EXPECT_TRUE(watch_->responsive());
}

TEST_F(ResponsivenessWatchTest, NothingIsAskedWhileNotWatching) {
  RunFor(kQuiet);
  EXPECT_EQ(probes_, 0);
  watch_->SetWatching(true);
  ASSERT_TRUE(RunUntil([&] { return probes_ > 0; }));
  watch_->SetWatching(false);
  const int asked = probes_;
  RunFor(kQuiet);
  EXPECT_EQ(probes_, asked);
}

TEST_F(ResponsivenessWatchTest, AnUnansweredRoundTripIsReportedOnceAndALateAnswerEndsIt) {
  answering_ = false;
  watch_->SetWatching(true);
  ASSERT_TRUE(RunUntil([&] { return !changes_.empty(); }));
  EXPECT_EQ(changes_, std::vector<bool>{false});
  EXPECT_FALSE(watch_->responsive());
  // No more round trips pile up behind the one that is out.
  RunFor(kQuiet);
  EXPECT_EQ(probes_, 1);
  EXPECT_EQ(changes_.size(), 1u);

  answering_ = true;
  AnswerAll();
  EXPECT_EQ(changes_, (std::vector<bool>{false, true}));
  EXPECT_TRUE(watch_->responsive());
  ASSERT_TRUE(RunUntil([&] { return probes_ >= 3; }));
  EXPECT_EQ(changes_.size(), 2u);
}

TEST_F(ResponsivenessWatchTest, TheBoundRunsOnlyWhileWatching) {
  answering_ = false;
  watch_->SetWatching(true);
  ASSERT_TRUE(RunUntil([&] { return probes_ == 1; }));
  watch_->SetWatching(false);
  RunFor(kQuiet);
  EXPECT_TRUE(changes_.empty());
  watch_->SetWatching(true);
  ASSERT_TRUE(RunUntil([&] { return !changes_.empty(); }));
  EXPECT_EQ(changes_, std::vector<bool>{false});
  EXPECT_EQ(probes_, 1);
}

TEST_F(ResponsivenessWatchTest, APageWaitingForItsUserIsNotReportedUntilItStopsWaiting) {
  answering_ = false;
  waiting_ = true;
  watch_->SetWatching(true);
  ASSERT_TRUE(RunUntil([&] { return waiting_asked_ >= 3; }));
  EXPECT_TRUE(changes_.empty());
  EXPECT_EQ(probes_, 1);
  // The dialog closed, yet the page does not answer: hung after all.
  waiting_ = false;
  ASSERT_TRUE(RunUntil([&] { return !changes_.empty(); }));
  EXPECT_EQ(changes_, std::vector<bool>{false});
}

TEST_F(ResponsivenessWatchTest, AfterAResetTheOldRoundTripCountsForNothing) {
  answering_ = false;
  watch_->SetWatching(true);
  ASSERT_TRUE(RunUntil([&] { return !changes_.empty(); }));
  watch_->Reset();
  EXPECT_TRUE(watch_->responsive());
  // The old process's round trip ends late; it neither reports nor stops the new round trips.
  answering_ = true;
  AnswerAll();
  EXPECT_EQ(changes_, std::vector<bool>{false});
  ASSERT_TRUE(RunUntil([&] { return probes_ >= 3; }));
  EXPECT_EQ(changes_, std::vector<bool>{false});
}

TEST_F(ResponsivenessWatchTest, AnAnswerAfterTheWatchIsGoneDoesNothing) {
  answering_ = false;
  watch_->SetWatching(true);
  ASSERT_TRUE(RunUntil([&] { return probes_ == 1; }));
  watch_.reset();
  AnswerAll();
  RunFor(kQuiet);
  EXPECT_TRUE(changes_.empty());
}

}  // namespace
}  // namespace tilvesen::browser
