#include "browser/webkit/responsiveness_watch.h"

#include <utility>

namespace tilvesen::browser {

ResponsivenessWatch::ResponsivenessWatch(Probe probe, Changed changed, Waiting waiting,
                                         Timing timing)
    : probe_(std::move(probe)),
      changed_(std::move(changed)),
      waiting_(std::move(waiting)),
      timing_(timing) {}

ResponsivenessWatch::~ResponsivenessWatch() {
  alive_.revoke();
  StopTimer();
}

void ResponsivenessWatch::SetWatching(bool watching) {
  if (watching == watching_) {
    return;
  }
  watching_ = watching;
  if (!watching) {
    StopTimer();
    return;
  }
  if (!outstanding_) {
    StartTimer(timing_.interval);
  } else if (responsive_) {
    // Not waited for meanwhile: the round trip out gets its whole bound again.
    StartTimer(timing_.bound);
  }
  // Otherwise it is reported already; its answer, if it ever comes, resumes the watch.
}

void ResponsivenessWatch::Reset() {
  ++round_;
  outstanding_ = false;
  responsive_ = true;
  StopTimer();
  if (watching_) {
    StartTimer(timing_.interval);
  }
}

void ResponsivenessWatch::StartTimer(std::chrono::milliseconds delay) {
  StopTimer();
  timer_ = g_timeout_add(
      static_cast<guint>(delay.count()),
      [](gpointer data) -> gboolean {
        auto* self = static_cast<ResponsivenessWatch*>(data);
        self->timer_ = 0;
        if (self->outstanding_) {
          self->Overdue();
        } else {
          self->Send();
        }
        return G_SOURCE_REMOVE;
      },
      this);
}

void ResponsivenessWatch::StopTimer() {
  if (timer_ != 0) {
    g_source_remove(timer_);
    timer_ = 0;
  }
}

void ResponsivenessWatch::Send() {
  outstanding_ = true;
  const std::uint64_t round = ++round_;
  StartTimer(timing_.bound);
  probe_([alive = alive_.token(), this, round] {
    if (alive) {
      Answered(round);
    }
  });
}

void ResponsivenessWatch::Answered(std::uint64_t round) {
  if (round != round_ || !outstanding_) {
    return;  // forgotten by Reset
  }
  outstanding_ = false;
  StopTimer();
  if (watching_) {
    StartTimer(timing_.interval);
  }
  if (!responsive_) {
    responsive_ = true;
    changed_(true);
  }
}

void ResponsivenessWatch::Overdue() {
  if (waiting_ && waiting_()) {
    StartTimer(timing_.bound);
    return;
  }
  // No further round trips while this one is out: its answer tells when the page is back.
  if (responsive_) {
    responsive_ = false;
    changed_(false);
  }
}

}  // namespace tilvesen::browser
