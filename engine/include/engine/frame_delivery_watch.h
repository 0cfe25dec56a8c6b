// Whether the compositor still shows a window, judged by what it does with the frames drawn on it.
//
// Wayland tells a client nothing when its window is minimised: xdg-shell has no such state (the
// "suspended" state of later versions is unknown to GTK 3), and GTK 3 never sets the iconified
// flag there. What a compositor does do is hold back the frame callback of a surface it does not
// show, and GTK 3 starts no frame before the last one's callback has come. So a window whose
// small test drawing has not been let through for kGrace is taken as not shown; the first frame
// that runs again shows it. A compositor that keeps sending callbacks to hidden windows is never
// taken for one that hides them: the watch errs towards "shown".
#pragma once

#include <chrono>
#include <functional>

namespace tilvesen::engine {

class FrameDeliveryWatch {
 public:
  using Clock = std::chrono::steady_clock;
  // Callbacks come at a display's rate; a second of none is already far beyond any busy frame.
  static constexpr std::chrono::milliseconds kGrace{2000};
  // How long a delivered test frame vouches for the window.
  static constexpr std::chrono::milliseconds kProbeInterval{1000};

  struct Actions {
    // Draws something small, so that the next frame is committed and waits for its callback.
    std::function<void()> draw;
    // Asks the frame clock for one more frame (it runs only after that callback).
    std::function<void()> requestFrame;
    // The judgement changed.
    std::function<void(bool shown)> shownChanged;
  };

  explicit FrameDeliveryWatch(Actions actions) : actions_(std::move(actions)) {}

  // Watching starts with a test frame; stopping takes the window as shown.
  void Start(Clock::time_point now);
  void Stop();
  bool Watching() const { return watching_; }
  bool Shown() const { return shown_; }

  // A frame of the window's clock ran.
  void OnFrame(Clock::time_point now);
  // The timer's beat, at most half of kProbeInterval apart.
  void OnTimer(Clock::time_point now);

 private:
  void Probe(Clock::time_point now);
  void SetShown(bool shown);

  Actions actions_;
  bool watching_ = false;
  bool shown_ = true;
  // Frames still to run before the test frame counts as delivered: the one that commits the
  // drawing, then one that can only start once the compositor has answered it.
  int awaited_ = 0;
  Clock::time_point probedAt_{};
  Clock::time_point deliveredAt_{};
};

}  // namespace tilvesen::engine
