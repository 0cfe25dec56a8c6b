/*
 * Runs one-shot actions from GLib timeouts and supplies a monotonic clock. Each timer owns one
 * source id, which is nonzero while the timeout is pending and lets the destructor cancel it.
 */
#include "src/core/glib_timers.h"

#include <glib.h>

#include <utility>

namespace tilvesen {
namespace {

class GLibTimer final : public OneShotTimer {
 public:
  GLibTimer(std::chrono::microseconds delay, std::function<void()> action) : _action(std::move(action)) {
    const auto us = delay.count() < 0 ? 0 : delay.count();
    // Adding 999 rounds up: 1 microsecond gives 1 ms, 1000 still gives 1 and 1001 gives 2.
    const auto ms = (us + 999) / 1000;
    _source = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(ms), &GLibTimer::_fire, this, nullptr);
  }
  ~GLibTimer() override {
    if (_source != 0) {
      g_source_remove(_source);
    }
  }
  GLibTimer(const GLibTimer&) = delete;
  GLibTimer& operator=(const GLibTimer&) = delete;

 private:
  static gboolean _fire(gpointer data) {
    auto* self = static_cast<GLibTimer*>(data);
    // The source ends with this call, so a destructor that runs during or after the action must
    // not remove it by id.
    self->_source = 0;
    // The action may destroy this timer: nothing of it is touched afterwards.
    auto action = std::move(self->_action);
    if (action) {
      action();
    }
    return G_SOURCE_REMOVE;
  }

  std::function<void()> _action;
  guint _source = 0;
};

}  // namespace

Clock monotonicClock() {
  return [] { return std::chrono::microseconds(g_get_monotonic_time()); };
}

std::unique_ptr<OneShotTimer> GLibTimers::start(std::chrono::microseconds delay, std::function<void()> action) {
  return std::make_unique<GLibTimer>(delay, std::move(action));
}

GLibTimers& GLibTimers::shared() {
  static GLibTimers timers;
  return timers;
}

}  // namespace tilvesen
