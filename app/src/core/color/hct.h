#pragma once

#include "src/core/color/srgb.h"

namespace tilvesen::color {

// Hue and chroma from CAM16, tone from CIE L*: a colour space in which tone
// alone decides contrast, whatever the hue.
class Hct {
 public:
  static Hct fromArgb(Argb argb);

  // The sRGB colour with this hue and tone whose chroma is the one asked for,
  // or the highest that sRGB can show at that hue and tone.
  static Argb solve(double hue, double chroma, double tone);

  double hue() const { return _hue; }
  double chroma() const { return _chroma; }
  double tone() const { return _tone; }

 private:
  Hct(double hue, double chroma, double tone) : _hue(hue), _chroma(chroma), _tone(tone) {}

  double _hue;
  double _chroma;
  double _tone;
};

}  // namespace tilvesen::color
