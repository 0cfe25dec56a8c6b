#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include <functional>
#include <optional>

#include "src/core/app_theme.h"
#include "src/presentation/robot_mascot/background_gradient.h"

namespace tilvesen {

// The loading screen's animated robot: one 6-second loop on the widget's frame clock that redraws
// only the mascot, and one wave shortly after it comes on screen. While the desktop turns
// animations off it holds the still pose of phase 0 and still waves once, after its first frame.
// Nothing ticks while it is unmapped or its window minimised.
class RobotMascot {
 public:
  static constexpr double kLoopSeconds = 6.0;
  // The phase at which the painted wave begins, and the first one runs onWave.
  static constexpr double kWavePhase = 0.04;

  // The loading screen's background for a brightness.
  static BackgroundGradient backgroundGradient(Brightness brightness) {
    return BackgroundGradient::forBrightness(brightness);
  }

  // A new mascot (a floating reference, shown) `size` wide and size x 13/15 high, with `logo`
  // (which may be null) in its chest. `onWave` runs once, when the mascot first waves.
  static GtkWidget* create(double size, std::function<void()> onWave, GdkPixbuf* logo);
  // Sets the width it is drawn at (its container allocates it); no relayout.
  static void setSize(GtkWidget* mascot, double size);
  // Replaces the logo; null leaves the chest without one.
  static void setLogo(GtkWidget* mascot, GdkPixbuf* logo);

  // Stops the loop and shows the frame of `phase` until released with nullopt, which resumes the
  // loop as the desktop's setting allows. For designers' and screenshots' exact frames.
  static void hold(GtkWidget* mascot, std::optional<double> phase);

  // The current phase of its loop, 0 <= t < 1.
  static double phase(GtkWidget* mascot);
  // True while its frame clock drives it.
  static bool isTicking(GtkWidget* mascot);
  // True once onWave has run.
  static bool hasWaved(GtkWidget* mascot);
};

}  // namespace tilvesen
