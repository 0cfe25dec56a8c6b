#include "engine/frame_delivery_watch.h"

#include <gtest/gtest.h>

#include <vector>

namespace tilvesen::engine {
namespace {

using namespace std::chrono_literals;

class FrameDeliveryWatchTest : public ::testing::Test {
 protected:
  FrameDeliveryWatch watch{{
      .draw = [this] { ++draws; },
      .requestFrame = [this] { ++requests; },
      .shownChanged = [this](bool shown) { changes.push_back(shown); },
  }};
  FrameDeliveryWatch::Clock::time_point now{};
  int draws = 0;
  int requests = 0;
  std::vector<bool> changes;

  void Advance(std::chrono::milliseconds by) {
    now += by;
    watch.OnTimer(now);
  }
  // The compositor answers: the drawn frame commits, the next one runs.
  void Deliver() {
    watch.OnFrame(now);
    watch.OnFrame(now);
  }
};

TEST_F(FrameDeliveryWatchTest, AWindowWhoseFramesAreAnsweredStaysShown) {
  watch.Start(now);
  for (int i = 0; i < 10; ++i) {
    Deliver();
    Advance(500ms);
    Advance(500ms);
  }
  EXPECT_TRUE(watch.Shown());
  EXPECT_TRUE(changes.empty());
  // One small drawing a second, each followed by one asked-for frame.
  EXPECT_EQ(draws, 11);
  EXPECT_EQ(requests, 10);
}

TEST_F(FrameDeliveryWatchTest, ATestFrameHeldBackPastTheGraceHidesTheWindowAndTheNextFrameShowsIt) {
  watch.Start(now);
  Deliver();
  Advance(1000ms);  // the next test frame is drawn
  ASSERT_EQ(draws, 2);
  watch.OnFrame(now);  // committed; its callback never comes
  Advance(1000ms);
  Advance(900ms);
  EXPECT_TRUE(watch.Shown()) << "still within the grace";
  Advance(100ms);
  EXPECT_FALSE(watch.Shown());
  // Hidden for a while: no new drawing piles up.
  Advance(10s);
  EXPECT_EQ(draws, 2);
  watch.OnFrame(now);
  EXPECT_EQ(changes, (std::vector<bool>{false, true}));
}

// A clock that was already waiting for an earlier callback runs no frame at all.
TEST_F(FrameDeliveryWatchTest, NoFrameAtAllHidesTheWindowToo) {
  watch.Start(now);
  Advance(2000ms);
  EXPECT_FALSE(watch.Shown());
  Deliver();
  EXPECT_TRUE(watch.Shown());
}

// Frames that only commit, without the one after them, prove nothing.
TEST_F(FrameDeliveryWatchTest, OnlyTheFrameAfterTheCommittedOneCounts) {
  watch.Start(now);
  watch.OnFrame(now);
  Advance(2500ms);
  EXPECT_FALSE(watch.Shown());
}

TEST_F(FrameDeliveryWatchTest, StoppingTakesTheWindowAsShownAndIgnoresWhatFollows) {
  watch.Start(now);
  Advance(3s);
  ASSERT_FALSE(watch.Shown());
  watch.Stop();
  EXPECT_TRUE(watch.Shown());
  Advance(10s);
  EXPECT_TRUE(watch.Shown());
  EXPECT_EQ(draws, 1);
  EXPECT_EQ(changes, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace tilvesen::engine
