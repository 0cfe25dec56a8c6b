/*
 * Computes the mascot's pose for a phase in closed form, with no state kept between calls, so any
 * frame can be drawn on its own. The eyes' shape and the logo's place likewise each follow from a
 * single number.
 */
#include "src/presentation/robot_mascot/robot_motion.h"

#include <algorithm>
#include <cmath>

namespace tilvesen {
namespace {

constexpr double kPi = 3.14159265358979323846;

double frac(double x) { return x - std::floor(x); }

}  // namespace

double RobotMotion::blinkAt(double t, double start) {
  if (t > start && t < start + 0.026) {
    return std::sin(kPi * (t - start) / 0.026);
  }
  return 0.0;
}

RobotMotion RobotMotion::at(double t) {
  RobotMotion m{};
  m.bob = 4.0 * std::sin(6.0 * kPi * t);
  m.sway = 0.06 * std::sin(6.0 * kPi * t);
  // Half a sine over 0.22 of the loop: it leaves 0 at 0.04, reaches 1 at 0.15 and is back at 0 by
  // 0.26.
  m.wave = t > 0.04 && t < 0.26 ? std::sin((t - 0.04) * kPi / 0.22) : 0.0;
  m.wiggle = std::sin((t - 0.04) * 24.0 * kPi);
  m.headTilt = 0.045 * std::sin(2.0 * kPi * t) + 0.05 * m.wave;
  m.gaze = 2.5 * std::sin(2.0 * kPi * t + 0.8);
  m.blink = std::max({blinkAt(t, 0.42), blinkAt(t, 0.86), blinkAt(t, 0.93)});
  m.antennaPulse = 0.5 + 0.5 * std::sin(4.0 * kPi * t);
  m.reactorPulse = 0.5 + 0.5 * std::sin(6.0 * kPi * t + 1.2);
  m.platformGlow = 0.85 + 0.15 * std::sin(6.0 * kPi * t);
  for (int i = 0; i < 3; ++i) {
    m.ripple[i] = frac(i / 3.0 + 2.0 * t);
    const double s = std::sin(kPi * frac(3.0 * t - 0.16 * i));
    m.arcPulse[i] = s * s;
  }
  return m;
}

EyeShape EyeShape::forBlink(double blink) {
  const double open = 1.0 - blink;
  // A closed eye stays 4 units high and widens from 21 to 27, so it shows as a line.
  const double halfHeight = std::max(21.0 * open, 4.0) / 2.0;
  return EyeShape{halfHeight, (21.0 + 6.0 * blink) / 2.0, std::max(halfHeight + 2.0, 0.0), open, open > 0.6};
}

LogoPlacement LogoPlacement::forImageWidth(double imageWidth) {
  const double k = imageWidth / 576.0;
  LogoPlacement p{};
  p.sourceX = 52.0 * k;
  p.sourceY = 103.0 * k;
  p.sourceWidth = (524.0 - 52.0) * k;
  p.sourceHeight = (473.0 - 103.0) * k;
  // Keeps the source's proportions with a diagonal of 28.8: a 576-pixel image gives 472 x 370,
  // landing at about 22.7 x 17.8.
  const double r = p.sourceWidth / p.sourceHeight;
  const double diagonal = std::sqrt(r * r + 1.0);
  p.destWidth = r * 28.8 / diagonal;
  p.destHeight = 28.8 / diagonal;
  p.destX = 150.0 - p.destWidth / 2.0;
  p.destY = 139.0 - p.destHeight / 2.0;
  return p;
}

}  // namespace tilvesen
