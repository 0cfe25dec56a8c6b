/*
 * Tells whether frames still arrive: a probe draws and waits for two frames, and the timer reports
 * not shown once they are late. Callers pass the time in, and awaited_ counts the frames still
 * owed, zero between probes.
 */
#include "engine/frame_delivery_watch.h"

namespace tilvesen::engine {

void FrameDeliveryWatch::Start(Clock::time_point now) {
  if (watching_) {
    return;
  }
  watching_ = true;
  Probe(now);
}

void FrameDeliveryWatch::Stop() {
  watching_ = false;
  awaited_ = 0;
  SetShown(true);
}

void FrameDeliveryWatch::OnFrame(Clock::time_point now) {
  if (!watching_ || awaited_ == 0) {
    return;
  }
  // Counts 2, 1, 0: the first frame only requests another, and the second ends the probe.
  if (--awaited_ == 1) {
    actions_.requestFrame();
    return;
  }
  deliveredAt_ = now;
  SetShown(true);
}

void FrameDeliveryWatch::OnTimer(Clock::time_point now) {
  if (!watching_) {
    return;
  }
  if (awaited_ > 0) {
    // A late probe stays open, so its second frame can still turn shown back to true.
    if (now - probedAt_ >= kGrace) {
      SetShown(false);
    }
    return;
  }
  if (now - deliveredAt_ >= kProbeInterval) {
    Probe(now);
  }
}

void FrameDeliveryWatch::Probe(Clock::time_point now) {
  awaited_ = 2;
  probedAt_ = now;
  actions_.draw();
}

void FrameDeliveryWatch::SetShown(bool shown) {
  if (shown == shown_) {
    return;
  }
  shown_ = shown;
  if (actions_.shownChanged) {
    actions_.shownChanged(shown);
  }
}

}  // namespace tilvesen::engine
