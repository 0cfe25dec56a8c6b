#pragma once

#include "src/core/timers.h"

namespace tilvesen {

// The real clock: GLib's monotonic time, which a change of the wall clock does not move.
Clock monotonicClock();

// Timers on the default GLib main context.
class GLibTimers final : public Timers {
 public:
  // Delays are rounded up to whole milliseconds, so that an action never runs early.
  std::unique_ptr<OneShotTimer> start(std::chrono::microseconds delay, std::function<void()> action) override;

  // One instance serves the whole process.
  static GLibTimers& shared();
};

}  // namespace tilvesen
