/*
 * Turns lifecycle states into wake lock requests: start asks for the lock at once and then follows
 * the listener, and both go through _apply, which skips a request equal to the last successful
 * one.
 */
#include "src/home/keep_awake.h"

namespace tilvesen {

KeepAwake::KeepAwake(AppLifecycle& lifecycle, std::unique_ptr<WakeLock> wakeLock)
    : _lifecycle(lifecycle), _wakeLock(std::move(wakeLock)) {}

KeepAwake::~KeepAwake() { dispose(); }

bool KeepAwake::wantsAwake(AppLifecycleState state) {
  return state == AppLifecycleState::kResumed || state == AppLifecycleState::kInactive;
}

void KeepAwake::start() {
  if (_disposed || _listener) {
    return;
  }
  _apply(true);
  _listener = _lifecycle.listen([this](AppLifecycleState state) { _apply(wantsAwake(state)); });
}

void KeepAwake::dispose() {
  if (_disposed) {
    return;
  }
  // The listener goes first, so no later state change can take the lock again.
  _listener.reset();
  _apply(false);
  _disposed = true;
}

void KeepAwake::_apply(bool on) {
  if (_enabled == on || !_wakeLock) {
    return;
  }
  _enabled = on;
  bool done = false;
  try {
    done = _wakeLock->enable(on);
  } catch (...) {
    done = false;
  }
  if (!done) {
    _enabled.reset();
  }
}

}  // namespace tilvesen
