#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace tilvesen {

// The current time from a fixed but arbitrary origin.
using Clock = std::function<std::chrono::microseconds()>;

// A pending action; destroying it cancels the action if it has not run yet.
class OneShotTimer {
 public:
  virtual ~OneShotTimer() = default;
};

// Starts one-shot timers. Actions run on the main loop, never inside `start`.
class Timers {
 public:
  virtual ~Timers() = default;
  virtual std::unique_ptr<OneShotTimer> start(std::chrono::microseconds delay, std::function<void()> action) = 0;
};

}  // namespace tilvesen
