#pragma once

#include "src/core/color/srgb.h"
#include "src/core/color/tonal_palette.h"

namespace tilvesen::color {

// Every colour role of a Material 3 scheme.
struct ColorScheme {
  Argb primary, onPrimary, primaryContainer, onPrimaryContainer;
  Argb primaryFixed, primaryFixedDim, onPrimaryFixed, onPrimaryFixedVariant;
  Argb secondary, onSecondary, secondaryContainer, onSecondaryContainer;
  Argb secondaryFixed, secondaryFixedDim, onSecondaryFixed, onSecondaryFixedVariant;
  Argb tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
  Argb tertiaryFixed, tertiaryFixedDim, onTertiaryFixed, onTertiaryFixedVariant;
  Argb error, onError, errorContainer, onErrorContainer;
  Argb surface, onSurface, surfaceVariant, onSurfaceVariant;
  Argb surfaceDim, surfaceBright;
  Argb surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
      surfaceContainerHighest;
  Argb outline, outlineVariant, shadow, scrim;
  Argb inverseSurface, inverseOnSurface, inversePrimary, surfaceTint;
};

// The palettes that the "tonal spot" variant derives from a seed colour.
struct TonalSpotPalettes {
  explicit TonalSpotPalettes(Argb seed);

  TonalPalette primary;
  TonalPalette secondary;
  TonalPalette tertiary;
  TonalPalette neutral;
  TonalPalette neutralVariant;
  TonalPalette error;
};

// The Material 3 default ("tonal spot") scheme at standard contrast.
ColorScheme tonalSpotScheme(Argb seed, bool dark);

}  // namespace tilvesen::color
