/*
 * Solves each tone afresh per call; sRGB limits may lower the chroma.
 */
#include "src/core/color/tonal_palette.h"

#include "src/core/color/hct.h"

namespace tilvesen::color {

Argb TonalPalette::tone(double tone) const { return Hct::solve(_hue, _chroma, tone); }

}  // namespace tilvesen::color
