/*
 * Derives a full set of colour roles from one seed colour. The seed supplies only a hue; each
 * palette sets its own chroma, and each role picks a tone from a palette, one for light and one
 * for dark. The tones are solved into opaque sRGB values when the scheme is built, so callers
 * should keep the result rather than rebuild it.
 */
#include "src/core/color/tonal_spot_scheme.h"

#include <cmath>

#include "src/core/color/hct.h"

namespace tilvesen::color {
namespace {

// fmod keeps the sign of its first argument, hence the added turn for negatives. A hue of 320
// rotated by 60 gives 20.
double rotate(double hue, double by) {
  double rotated = std::fmod(hue + by, 360.0);
  return rotated < 0 ? rotated + 360.0 : rotated;
}

// The seed's own chroma and tone are dropped, so a dull and a vivid seed of equal hue give the
// same palette.
TonalPalette seedPalette(Argb seed, double chroma, double hueShift = 0.0) {
  return TonalPalette(rotate(Hct::fromArgb(seed).hue(), hueShift), chroma);
}

}  // namespace

// The error palette has a fixed hue and chroma, so it stays the same whatever the seed.
TonalSpotPalettes::TonalSpotPalettes(Argb seed)
    : primary(seedPalette(seed, 36.0)),
      secondary(seedPalette(seed, 16.0)),
      tertiary(seedPalette(seed, 24.0, 60.0)),
      neutral(seedPalette(seed, 6.0)),
      neutralVariant(seedPalette(seed, 8.0)),
      error(25.0, 84.0) {}

ColorScheme tonalSpotScheme(Argb seed, bool dark) {
  const TonalSpotPalettes p(seed);
  // The tone of each role for light and dark. At standard contrast these tones
  // already meet every role's contrast target against its background, so no
  // tone is moved.
  auto t = [dark](const TonalPalette& palette, double light, double darkTone) {
    return palette.tone(dark ? darkTone : light);
  };
  ColorScheme s{};
  s.primary = t(p.primary, 40, 80);
  s.onPrimary = t(p.primary, 100, 20);
  s.primaryContainer = t(p.primary, 90, 30);
  s.onPrimaryContainer = t(p.primary, 30, 90);
  // The fixed roles pass the same tone twice, which makes them identical in light and dark.
  s.primaryFixed = t(p.primary, 90, 90);
  s.primaryFixedDim = t(p.primary, 80, 80);
  s.onPrimaryFixed = t(p.primary, 10, 10);
  s.onPrimaryFixedVariant = t(p.primary, 30, 30);

  s.secondary = t(p.secondary, 40, 80);
  s.onSecondary = t(p.secondary, 100, 20);
  s.secondaryContainer = t(p.secondary, 90, 30);
  s.onSecondaryContainer = t(p.secondary, 30, 90);
  s.secondaryFixed = t(p.secondary, 90, 90);
  s.secondaryFixedDim = t(p.secondary, 80, 80);
  s.onSecondaryFixed = t(p.secondary, 10, 10);
  s.onSecondaryFixedVariant = t(p.secondary, 30, 30);

  s.tertiary = t(p.tertiary, 40, 80);
  s.onTertiary = t(p.tertiary, 100, 20);
  s.tertiaryContainer = t(p.tertiary, 90, 30);
  s.onTertiaryContainer = t(p.tertiary, 30, 90);
  s.tertiaryFixed = t(p.tertiary, 90, 90);
  s.tertiaryFixedDim = t(p.tertiary, 80, 80);
  s.onTertiaryFixed = t(p.tertiary, 10, 10);
  s.onTertiaryFixedVariant = t(p.tertiary, 30, 30);

  s.error = t(p.error, 40, 80);
  s.onError = t(p.error, 100, 20);
  s.errorContainer = t(p.error, 90, 30);
  s.onErrorContainer = t(p.error, 30, 90);

  s.surface = t(p.neutral, 98, 6);
  s.onSurface = t(p.neutral, 10, 90);
  s.surfaceVariant = t(p.neutralVariant, 90, 30);
  s.onSurfaceVariant = t(p.neutralVariant, 30, 80);
  s.surfaceDim = t(p.neutral, 87, 6);
  s.surfaceBright = t(p.neutral, 98, 24);
  // From lowest to highest the containers darken in light (100 down to 90) and lighten in dark (4
  // up to 22).
  s.surfaceContainerLowest = t(p.neutral, 100, 4);
  s.surfaceContainerLow = t(p.neutral, 96, 10);
  s.surfaceContainer = t(p.neutral, 94, 12);
  s.surfaceContainerHigh = t(p.neutral, 92, 17);
  s.surfaceContainerHighest = t(p.neutral, 90, 22);

  s.outline = t(p.neutralVariant, 50, 60);
  s.outlineVariant = t(p.neutralVariant, 80, 30);
  s.shadow = t(p.neutral, 0, 0);
  // Tone 0 is opaque black; the theme's CSS adds the transparency.
  s.scrim = t(p.neutral, 0, 0);
  s.inverseSurface = t(p.neutral, 20, 90);
  s.inverseOnSurface = t(p.neutral, 95, 20);
  s.inversePrimary = t(p.primary, 80, 40);
  // Copies the value, so it must follow the primary assignment, and a caller that later replaces
  // primary leaves this one unchanged.
  s.surfaceTint = s.primary;
  return s;
}

}  // namespace tilvesen::color
