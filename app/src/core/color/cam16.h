#pragma once

#include <optional>

#include "src/core/color/srgb.h"

namespace tilvesen::color {

// CAM16 under fixed, average viewing conditions: D65 white, a mid-grey
// (L* 50) background and an adapting luminance of 200/pi times its Y.
struct Cam16 {
  double hue = 0;     // degrees, [0, 360)
  double chroma = 0;  // C
  double j = 0;       // lightness J

  static Cam16 fromXyz(const Vec3& xyz);
  static Cam16 fromArgb(Argb argb);

  // The XYZ of the colour with lightness `j`, chroma `chroma` and hue `hue`.
  static Vec3 xyzFromJch(double j, double chroma, double hue);
};

}  // namespace tilvesen::color
