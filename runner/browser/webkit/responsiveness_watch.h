// Whether the page's web process still answers, asked while a page is on screen.
//
// Works around WebKitGTK noticing a hung web process only when it sends it a key press or a wheel
// scroll (observed on 2.50: a page spinning in a script kept "is-web-process-responsive" true
// through clicks and while nothing happened). While watching, a tiny round trip into the page is
// made every `interval`; no answer within `bound` counts as unresponsive. Nothing runs while not
// watching. Can go when the engine watches its web processes by itself.
#pragma once

#include <glib.h>

#include <chrono>
#include <cstdint>
#include <functional>

#include "engine/alive_guard.h"

namespace tilvesen::browser {

class ResponsivenessWatch {
 public:
  struct Timing {
    std::chrono::milliseconds interval;
    std::chrono::milliseconds bound;
  };
  // A hang is noticed within interval + bound of its start.
  static constexpr Timing kTiming{std::chrono::seconds(3), std::chrono::seconds(5)};

  // Starts one round trip; the page calls `answered` once it answered or can no longer answer.
  // `answered` may be called after the watch is gone, and then does nothing.
  using Probe = std::function<void(std::function<void()> answered)>;
  // Told when the page stops answering (false) and when a late answer comes after all (true).
  using Changed = std::function<void(bool responsive)>;
  // Whether the page waits for its user (a dialog of its own is open), so that no answer is due:
  // asked when a bound has passed, which then starts again.
  using Waiting = std::function<bool()>;

  ResponsivenessWatch(Probe probe, Changed changed, Waiting waiting, Timing timing = kTiming);
  ~ResponsivenessWatch();
  ResponsivenessWatch(const ResponsivenessWatch&) = delete;
  ResponsivenessWatch& operator=(const ResponsivenessWatch&) = delete;

  // Watches only while true: a page is shown and on screen.
  void SetWatching(bool watching);
  // The web process is gone: a round trip still out is forgotten, the page counts as answering.
  void Reset();
  bool responsive() const { return responsive_; }

 private:
  void StartTimer(std::chrono::milliseconds delay);
  void StopTimer();
  void Send();
  void Answered(std::uint64_t round);
  void Overdue();

  Probe probe_;
  Changed changed_;
  Waiting waiting_;
  Timing timing_;
  bool watching_ = false;
  bool responsive_ = true;
  bool outstanding_ = false;
  std::uint64_t round_ = 0;  // the round trip out, or the last one
  guint timer_ = 0;          // the next round trip, or the bound of the one out
  engine::AliveGuard alive_;
};

}  // namespace tilvesen::browser
