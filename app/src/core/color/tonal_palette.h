#pragma once

#include "src/core/color/srgb.h"

namespace tilvesen::color {

// All tones of one hue and chroma.
class TonalPalette {
 public:
  TonalPalette(double hue, double chroma) : _hue(hue), _chroma(chroma) {}

  Argb tone(double tone) const;
  double hue() const { return _hue; }
  double chroma() const { return _chroma; }

 private:
  double _hue;
  double _chroma;
};

}  // namespace tilvesen::color
