#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "src/core/timers.h"

namespace tilvesen {

// Decides the one moment at which the loading overlay goes: at least `minimumShow` after it first
// reached the screen, never while a navigation is in progress, and at least `settleDelay` after a
// successful load. Once done it stays done. Failed loads are not reported to it.
class SplashGate {
 public:
  static constexpr std::chrono::microseconds kMinimumShow{3'000'000};
  static constexpr std::chrono::microseconds kSettleDelay{600'000};

  SplashGate(std::function<void()> onDone, Clock clock, Timers& timers,
             std::chrono::microseconds minimumShow = kMinimumShow,
             std::chrono::microseconds settleDelay = kSettleDelay);
  ~SplashGate();
  SplashGate(const SplashGate&) = delete;
  SplashGate& operator=(const SplashGate&) = delete;

  // The overlay is on screen; the first call's time is kept and returned by every call.
  std::chrono::microseconds shown();
  void loadStarted();
  // A navigation finished successfully.
  void loadFinished();
  // Cancels a pending end; `onDone` never runs afterwards.
  void dispose();

  bool done() const { return _done; }

 private:
  void _finish();

  std::function<void()> _onDone;
  Clock _clock;
  Timers& _timers;
  std::chrono::microseconds _minimumShow;
  std::chrono::microseconds _settleDelay;
  std::optional<std::chrono::microseconds> _shownAt;
  std::unique_ptr<OneShotTimer> _timer;
  bool _loading = false;
  bool _done = false;
  bool _disposed = false;
};

}  // namespace tilvesen
