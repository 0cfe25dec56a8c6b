/*
 * Checks one-shot timers on the GLib main loop: start only schedules the action, RunUntil lets the
 * loop run it, and destroying the returned timer cancels it.
 */
#include "src/core/glib_timers.h"

#include <gtest/gtest.h>

#include <chrono>

#include "support/main_loop.h"

namespace tilvesen {
namespace {

using std::chrono::microseconds;
using tilvesen::testing::RunUntil;

TEST(GLibTimersTest, RunsOnTheMainLoopNotBeforeItsDelay) {
  const Clock clock = monotonicClock();
  const microseconds started = clock();
  microseconds ranAt{-1};
  auto timer = GLibTimers::shared().start(microseconds(20'500), [&] { ranAt = clock(); });
  // Even an elapsed delay must not run the action inside start, before the loop turns.
  EXPECT_EQ(ranAt, microseconds(-1));
  ASSERT_TRUE(RunUntil([&] { return ranAt.count() >= 0; }));
  EXPECT_GE(ranAt - started, microseconds(20'500));
}

TEST(GLibTimersTest, DestroyingCancelsAndTheActionMayDestroyItsTimer) {
  bool cancelledRan = false;
  auto cancelled = GLibTimers::shared().start(microseconds(0), [&] { cancelledRan = true; });
  cancelled.reset();
  std::unique_ptr<OneShotTimer> self;
  bool selfRan = false;
  self = GLibTimers::shared().start(microseconds(1000), [&] {
    // Destroys the timer whose action is running; the captured selfRan must still be usable
    // afterwards.
    self.reset();
    selfRan = true;
  });
  ASSERT_TRUE(RunUntil([&] { return selfRan; }));
  EXPECT_FALSE(cancelledRan);
}

}  // namespace
}  // namespace tilvesen
