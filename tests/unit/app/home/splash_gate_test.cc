/*
 * Runs a SplashGate on a fake timeline and checks when its callback fires. Each timing case is a
 * script of calls; the timeline moves forward between them, firing timers as they fall due, and
 * the callback notes the time. When shown comes first, the end is expected 3000 ms after that
 * first call or 600 ms after the latest finish, whichever is later, and a start in between
 * withdraws it. The other tests cover the time shown() returns and the timers left pending.
 */
#include "src/home/splash_gate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_timers.h"

namespace tilvesen {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using tilvesen::testing::FakeTimeline;

enum class Op { shown, started, finished, dispose };

struct Step {
  // Counted from the start of the timeline, not from the previous step, so steps are listed in
  // ascending order; those at equal times run in list order.
  int atMs;
  Op op;
};

struct TimingCase {
  const char* name;
  std::vector<Step> steps;
  std::optional<int> doneAtMs;  // absent: the splash never ends
};

void PrintTo(const TimingCase& c, std::ostream* os) { *os << c.name; }

class SplashTimingTest : public ::testing::TestWithParam<TimingCase> {};

TEST_P(SplashTimingTest, EndsOnceAtTheRightMoment) {
  // Declared before the gate, as is the vector, so both outlive the gate and the callback that
  // refers to them.
  FakeTimeline time;
  std::vector<microseconds> doneAt;
  SplashGate gate([&] { doneAt.push_back(time.now()); }, time.clock(), time);
  for (const Step& step : GetParam().steps) {
    time.advanceTo(milliseconds(step.atMs));
    switch (step.op) {
      case Op::shown:
        gate.shown();
        break;
      case Op::started:
        gate.loadStarted();
        break;
      case Op::finished:
        gate.loadFinished();
        break;
      case Op::dispose:
        gate.dispose();
        break;
    }
  }
  // Far beyond the latest expected end, 9600 ms, so a late or repeated callback would be caught
  // too.
  time.advanceTo(milliseconds(60'000));
  if (!GetParam().doneAtMs) {
    EXPECT_TRUE(doneAt.empty());
    EXPECT_FALSE(gate.done());
    return;
  }
  // Fatal on failure, since the next line reads the first element.
  ASSERT_EQ(doneAt.size(), 1u);
  EXPECT_EQ(doneAt[0], milliseconds(*GetParam().doneAtMs));
  EXPECT_TRUE(gate.done());
}

// A finish at 2700 leaves 300 ms of the minimum, less than the settle delay, so the end is 2700 +
// 600 = 3300. With a finish at 500 and no frame shown yet, the whole minimum runs from the finish:
// 500 + 3000 = 3500, and the later shown call does not move it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplashTimingTest,
    ::testing::Values(
        TimingCase{"FinishedEarlyWaitsForTheMinimum", {{0, Op::shown}, {0, Op::started}, {1000, Op::finished}}, 3000},
        TimingCase{"LittleTimeLeftWaitsTheSettleDelay", {{0, Op::shown}, {2700, Op::finished}}, 3300},
        TimingCase{"ExactlyTheSettleDelayLeft", {{0, Op::shown}, {2400, Op::finished}}, 3000},
        TimingCase{"FinishedLateWaitsTheSettleDelay", {{0, Op::shown}, {5000, Op::finished}}, 5600},
        TimingCase{"FinishedBeforeTheFirstFrame", {{500, Op::finished}, {1000, Op::shown}}, 3500},
        TimingCase{"SecondShownKeepsTheFirstTime", {{0, Op::shown}, {2000, Op::shown}, {2000, Op::finished}}, 3000},
        TimingCase{"NavigationStartedBeforeTheEndCancelsIt",
                   {{0, Op::shown}, {1000, Op::finished}, {2000, Op::started}, {4000, Op::finished}},
                   4600},
        TimingCase{"AnotherFinishReArms",
                   {{0, Op::shown}, {1000, Op::finished}, {2900, Op::finished}},
                   3500},
        TimingCase{"FailedNavigationNeverEnds", {{0, Op::shown}, {0, Op::started}}, std::nullopt},
        TimingCase{"FailureThenSuccess", {{0, Op::shown}, {0, Op::started}, {8000, Op::started}, {9000, Op::finished}},
                   9600},
        TimingCase{"DisposedNeverEnds", {{0, Op::shown}, {1000, Op::finished}, {2000, Op::dispose}}, std::nullopt},
        TimingCase{"StartAfterTheEndChangesNothing",
                   {{0, Op::shown}, {1000, Op::finished}, {3000, Op::started}, {4000, Op::finished}},
                   3000}));

TEST(SplashGateTest, ShownReturnsTheFirstTime) {
  FakeTimeline time;
  SplashGate gate([] {}, time.clock(), time);
  time.advanceTo(milliseconds(250));
  EXPECT_EQ(gate.shown(), milliseconds(250));
  time.advanceTo(milliseconds(900));
  EXPECT_EQ(gate.shown(), milliseconds(250));
}

TEST(SplashGateTest, DoneLeavesNoTimerAndLaterFinishesArmNone) {
  FakeTimeline time;
  int done = 0;
  SplashGate gate([&] { ++done; }, time.clock(), time);
  gate.shown();
  gate.loadFinished();
  time.advanceTo(milliseconds(3000));
  ASSERT_EQ(done, 1);
  gate.loadStarted();
  gate.loadFinished();
  EXPECT_EQ(time.pending(), 0u);
}

TEST(SplashGateTest, DestroyingTheGateCancelsItsTimer) {
  FakeTimeline time;
  int done = 0;
  {
    SplashGate gate([&] { ++done; }, time.clock(), time);
    gate.shown();
    gate.loadFinished();
    // Proves that a timer was armed; without this, a count of zero below would say nothing about
    // the destructor.
    EXPECT_EQ(time.pending(), 1u);
  }
  time.advanceTo(milliseconds(10'000));
  EXPECT_EQ(done, 0);
}

}  // namespace
}  // namespace tilvesen
