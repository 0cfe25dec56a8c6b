#pragma once

#include <array>

namespace tilvesen {

// Every moving value of the mascot at a phase t (0 <= t < 1) of its 6-second loop. Each completes
// whole cycles within the loop, so that the jump from 1 back to 0 is seamless.
struct RobotMotion {
  double bob;
  double sway;
  double wave;
  double wiggle;
  double headTilt;
  double gaze;
  double blink;
  double antennaPulse;
  double reactorPulse;
  double platformGlow;
  std::array<double, 3> ripple;
  std::array<double, 3> arcPulse;

  static RobotMotion at(double t);
  // A closing and reopening of the eyes that starts at `start` and lasts 0.026 of the loop.
  static double blinkAt(double t, double start);
  // The raised arm's angle outwards from the body, in radians.
  double wavingArmAngle() const { return 0.4 - sway + (1.6 + 0.3 * wiggle) * wave; }
  double restingArmAngle() const { return 0.4 + sway; }
};

// The eyes for a blink amount: half height, half width, the glow's corner radius, and whether
// the sparkles show.
struct EyeShape {
  double halfHeight;
  double halfWidth;
  double glowRadius;
  double openness;
  bool sparkle;

  static EyeShape forBlink(double blink);
};

// Where the logo image is sampled and where it lands in the chest, in design units.
struct LogoPlacement {
  double sourceX;
  double sourceY;
  double sourceWidth;
  double sourceHeight;
  double destX;
  double destY;
  double destWidth;
  double destHeight;

  static LogoPlacement forImageWidth(double imageWidth);
};

}  // namespace tilvesen
