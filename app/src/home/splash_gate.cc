/*
 * Runs onDone at most once, from a timer that a finished load starts and a new load or dispose
 * cancels.
 */
#include "src/home/splash_gate.h"

#include <utility>

namespace tilvesen {

SplashGate::SplashGate(std::function<void()> onDone, Clock clock, Timers& timers,
                       std::chrono::microseconds minimumShow, std::chrono::microseconds settleDelay)
    : _onDone(std::move(onDone)),
      _clock(std::move(clock)),
      _timers(timers),
      _minimumShow(minimumShow),
      _settleDelay(settleDelay) {}

SplashGate::~SplashGate() { dispose(); }

std::chrono::microseconds SplashGate::shown() {
  if (!_shownAt) {
    _shownAt = _clock();
  }
  return *_shownAt;
}

void SplashGate::loadStarted() {
  _loading = true;
  _timer.reset();
}

void SplashGate::loadFinished() {
  _loading = false;
  if (_done || _disposed) {
    return;
  }
  _timer.reset();
  const std::chrono::microseconds remaining =
      _shownAt ? _minimumShow - (_clock() - *_shownAt) : _minimumShow;
  // With the default times, a load finished 1 s after shown() waits the remaining 2 s; one
  // finished after 2.8 s has only 0.2 s left and waits the 0.6 s settle delay instead.
  const std::chrono::microseconds delay = remaining <= _settleDelay ? _settleDelay : remaining;
  _timer = _timers.start(delay, [this] { _finish(); });
}

void SplashGate::_finish() {
  // The timer that runs this is released here; it touches nothing of itself afterwards.
  _timer.reset();
  if (_done || _loading || _disposed) {
    return;
  }
  // Set before the callback, so a load finished from within it starts no new timer.
  _done = true;
  if (_onDone) {
    _onDone();
  }
}

void SplashGate::dispose() {
  _disposed = true;
  _timer.reset();
}

}  // namespace tilvesen
