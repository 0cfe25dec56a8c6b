/*
 * Gives code under test a clock and one-shot timers that a test drives by hand. start() puts an
 * entry in the list and shares it with the returned handle; advanceTo() runs what is due. An empty
 * action marks an entry as fired or cancelled.
 */
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "src/core/timers.h"

namespace tilvesen::testing {

// A clock and timers that move only when the test says so.
class FakeTimeline final : public Timers {
 public:
  using us = std::chrono::microseconds;

  // The clock reads this object, so the timeline must outlive it.
  Clock clock() {
    return [this] { return _now; };
  }
  us now() const { return _now; }

  std::unique_ptr<OneShotTimer> start(us delay, std::function<void()> action) override {
    // A negative delay counts as zero; even then the action waits for advanceTo().
    auto entry = std::make_shared<Entry>(Entry{_now + std::max(delay, us(0)), _sequence++, std::move(action)});
    _entries.push_back(entry);
    return std::make_unique<Handle>(entry);
  }

  // Moves the time to `to`, running every timer that falls due on the way, in time order.
  void advanceTo(us to) {
    // The search restarts after each action, since an action may start or cancel timers. With
    // advanceTo(10), a timer due at 4 that starts another of 5 makes that one run at 9, in the
    // same call.
    for (;;) {
      std::shared_ptr<Entry> next;
      for (const auto& entry : _entries) {
        if (entry->action && entry->due <= to &&
            (!next || entry->due < next->due || (entry->due == next->due && entry->order < next->order))) {
          next = entry;
        }
      }
      if (!next) {
        break;
      }
      _now = std::max(_now, next->due);
      // Moved out first, so an action may destroy its own handle while running.
      auto action = std::move(next->action);
      next->action = nullptr;
      action();
    }
    // An earlier target never turns the clock back.
    _now = std::max(_now, to);
  }

  size_t pending() const {
    return static_cast<size_t>(
        std::count_if(_entries.begin(), _entries.end(), [](const auto& entry) { return bool(entry->action); }));
  }

 private:
  struct Entry {
    us due;
    long order;
    std::function<void()> action;
  };
  class Handle final : public OneShotTimer {
   public:
    explicit Handle(std::shared_ptr<Entry> entry) : _entry(std::move(entry)) {}
    ~Handle() override { _entry->action = nullptr; }

   private:
    std::shared_ptr<Entry> _entry;
  };

  us _now{0};
  long _sequence = 0;
  std::vector<std::shared_ptr<Entry>> _entries;
};

}  // namespace tilvesen::testing
