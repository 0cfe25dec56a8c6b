/*
 * Pins the colour code to fixed numbers at three levels: conversion between ARGB and hue, chroma
 * and tone; the palettes and roles generated from AppTheme::kSeed; and the finished themes, which
 * lay a few brand colours over the generated scheme. Expected values sit in constant tables, and
 * the role tables hold pointers to members, so one loop can read a different field for each row.
 * The table of generated roles serves twice, for the plain scheme and for the roles a theme leaves
 * alone. Tables for the finished themes are matched by position: light, light high contrast, dark,
 * dark high contrast.
 */
#include "src/core/app_theme.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <set>
#include <string>

#include "src/core/color/hct.h"
#include "src/core/color/tonal_spot_scheme.h"

namespace tilvesen {
namespace {

using color::Argb;
using color::ColorScheme;
using color::Hct;

// Colours are compared as text so that a failure prints 0xFF21409A instead of a decimal number.
// The prefix, eight digits and the terminator take 11 of the 16 bytes.
std::string hex(Argb argb) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", argb);
  return text;
}

// Reference output of an established Material 3 implementation for the brand colour
// 0xFF21409A, tonal-spot variant, standard contrast: role, light, dark.
struct RoleRow {
  const char* name;
  // Selects the field to read, so the same row can be applied to a light and a dark scheme with
  // scheme.*row.role.
  Argb ColorScheme::*role;
  Argb light;
  Argb dark;
};
// Needs one row for each field of ColorScheme, because EveryRoleMatchesReference compares the
// sizes at compile time. Container pairs swap between the modes: primaryContainer and
// onPrimaryContainer exchange 0xFFDCE1FF and 0xFF354479. The Fixed roles have the same value in
// both columns. The names also serve as keys, see OverrideRow::role.
const RoleRow kReferenceRoles[] = {
    {"primary", &ColorScheme::primary, 0xFF4D5C92, 0xFFB6C4FF},
    {"onPrimary", &ColorScheme::onPrimary, 0xFFFFFFFF, 0xFF1D2D61},
    {"primaryContainer", &ColorScheme::primaryContainer, 0xFFDCE1FF, 0xFF354479},
    {"onPrimaryContainer", &ColorScheme::onPrimaryContainer, 0xFF354479, 0xFFDCE1FF},
    {"primaryFixed", &ColorScheme::primaryFixed, 0xFFDCE1FF, 0xFFDCE1FF},
    {"primaryFixedDim", &ColorScheme::primaryFixedDim, 0xFFB6C4FF, 0xFFB6C4FF},
    {"onPrimaryFixed", &ColorScheme::onPrimaryFixed, 0xFF03174B, 0xFF03174B},
    {"onPrimaryFixedVariant", &ColorScheme::onPrimaryFixedVariant, 0xFF354479, 0xFF354479},
    {"secondary", &ColorScheme::secondary, 0xFF595D72, 0xFFC2C5DD},
    {"onSecondary", &ColorScheme::onSecondary, 0xFFFFFFFF, 0xFF2B3042},
    {"secondaryContainer", &ColorScheme::secondaryContainer, 0xFFDEE1F9, 0xFF424659},
    {"onSecondaryContainer", &ColorScheme::onSecondaryContainer, 0xFF424659, 0xFFDEE1F9},
    {"secondaryFixed", &ColorScheme::secondaryFixed, 0xFFDEE1F9, 0xFFDEE1F9},
    {"secondaryFixedDim", &ColorScheme::secondaryFixedDim, 0xFFC2C5DD, 0xFFC2C5DD},
    {"onSecondaryFixed", &ColorScheme::onSecondaryFixed, 0xFF161B2C, 0xFF161B2C},
    {"onSecondaryFixedVariant", &ColorScheme::onSecondaryFixedVariant, 0xFF424659, 0xFF424659},
    {"tertiary", &ColorScheme::tertiary, 0xFF75546F, 0xFFE3BADA},
    {"onTertiary", &ColorScheme::onTertiary, 0xFFFFFFFF, 0xFF432740},
    {"tertiaryContainer", &ColorScheme::tertiaryContainer, 0xFFFFD7F6, 0xFF5B3D57},
    {"onTertiaryContainer", &ColorScheme::onTertiaryContainer, 0xFF5B3D57, 0xFFFFD7F6},
    {"tertiaryFixed", &ColorScheme::tertiaryFixed, 0xFFFFD7F6, 0xFFFFD7F6},
    {"tertiaryFixedDim", &ColorScheme::tertiaryFixedDim, 0xFFE3BADA, 0xFFE3BADA},
    {"onTertiaryFixed", &ColorScheme::onTertiaryFixed, 0xFF2C122A, 0xFF2C122A},
    {"onTertiaryFixedVariant", &ColorScheme::onTertiaryFixedVariant, 0xFF5B3D57, 0xFF5B3D57},
    {"error", &ColorScheme::error, 0xFFBA1A1A, 0xFFFFB4AB},
    {"onError", &ColorScheme::onError, 0xFFFFFFFF, 0xFF690005},
    {"errorContainer", &ColorScheme::errorContainer, 0xFFFFDAD6, 0xFF93000A},
    {"onErrorContainer", &ColorScheme::onErrorContainer, 0xFF93000A, 0xFFFFDAD6},
    {"surface", &ColorScheme::surface, 0xFFFAF8FF, 0xFF121318},
    {"onSurface", &ColorScheme::onSurface, 0xFF1A1B21, 0xFFE3E1E9},
    {"surfaceVariant", &ColorScheme::surfaceVariant, 0xFFE2E1EC, 0xFF45464F},
    {"onSurfaceVariant", &ColorScheme::onSurfaceVariant, 0xFF45464F, 0xFFC6C6D0},
    {"surfaceDim", &ColorScheme::surfaceDim, 0xFFDAD9E0, 0xFF121318},
    {"surfaceBright", &ColorScheme::surfaceBright, 0xFFFAF8FF, 0xFF38393F},
    {"surfaceContainerLowest", &ColorScheme::surfaceContainerLowest, 0xFFFFFFFF, 0xFF0D0E13},
    {"surfaceContainerLow", &ColorScheme::surfaceContainerLow, 0xFFF4F3FA, 0xFF1A1B21},
    {"surfaceContainer", &ColorScheme::surfaceContainer, 0xFFEEEDF4, 0xFF1E1F25},
    {"surfaceContainerHigh", &ColorScheme::surfaceContainerHigh, 0xFFE9E7EF, 0xFF292A2F},
    {"surfaceContainerHighest", &ColorScheme::surfaceContainerHighest, 0xFFE3E1E9, 0xFF34343A},
    {"outline", &ColorScheme::outline, 0xFF767680, 0xFF90909A},
    {"outlineVariant", &ColorScheme::outlineVariant, 0xFFC6C6D0, 0xFF45464F},
    {"shadow", &ColorScheme::shadow, 0xFF000000, 0xFF000000},
    {"scrim", &ColorScheme::scrim, 0xFF000000, 0xFF000000},
    {"inverseSurface", &ColorScheme::inverseSurface, 0xFF2F3036, 0xFFE3E1E9},
    {"inverseOnSurface", &ColorScheme::inverseOnSurface, 0xFFF1F0F7, 0xFF2F3036},
    {"inversePrimary", &ColorScheme::inversePrimary, 0xFFB6C4FF, 0xFF4D5C92},
    {"surfaceTint", &ColorScheme::surfaceTint, 0xFF4D5C92, 0xFFB6C4FF},
};

// Reference tones 0, 10, ..., 90, 95, 99, 100 of the brand colour's palettes.
struct PaletteRow {
  const char* name;
  double hue;
  double chroma;
  // Runs parallel to kTones: tones[t] is the colour at tone kTones[t], so both need 13 entries in
  // the same order.
  std::array<Argb, 13> tones;
};
// Rows are matched by position with the array of palettes in PalettesMatchReference, so the order
// matters. Four palettes share the seed's hue and differ in chroma; tertiary is turned by 60
// degrees, from 274.205276 to 334.205276. The entries reappear as roles: primary at tone 40 is
// 0xFF4D5C92, the light primary, and at tone 80 it is 0xFFB6C4FF, the dark one.
const PaletteRow kReferencePalettes[] = {
    {"primary", 274.205276, 36.000000, {0xFF000000, 0xFF03174B, 0xFF1D2D61, 0xFF354479, 0xFF4D5C92, 0xFF6675AD, 0xFF7F8EC8, 0xFF9AA9E4, 0xFFB6C4FF, 0xFFDCE1FF, 0xFFEFF0FF, 0xFFFEFBFF, 0xFFFFFFFF}},
    {"secondary", 274.205276, 16.000000, {0xFF000000, 0xFF161B2C, 0xFF2B3042, 0xFF424659, 0xFF595D72, 0xFF72768B, 0xFF8C90A6, 0xFFA6AAC1, 0xFFC2C5DD, 0xFFDEE1F9, 0xFFEFF0FF, 0xFFFEFBFF, 0xFFFFFFFF}},
    {"tertiary", 334.205276, 24.000000, {0xFF000000, 0xFF2C122A, 0xFF432740, 0xFF5B3D57, 0xFF75546F, 0xFF8F6C89, 0xFFAA85A3, 0xFFC6A0BE, 0xFFE3BADA, 0xFFFFD7F6, 0xFFFFEBF8, 0xFFFFFBFF, 0xFFFFFFFF}},
    {"neutral", 274.205276, 6.000000, {0xFF000000, 0xFF1A1B21, 0xFF2F3036, 0xFF46464C, 0xFF5E5E64, 0xFF77767D, 0xFF909097, 0xFFABAAB1, 0xFFC7C6CD, 0xFFE3E1E9, 0xFFF1F0F7, 0xFFFEFBFF, 0xFFFFFFFF}},
    {"neutralVariant", 274.205276, 8.000000, {0xFF000000, 0xFF1A1B23, 0xFF2F3038, 0xFF45464F, 0xFF5D5E67, 0xFF767680, 0xFF90909A, 0xFFAAAAB4, 0xFFC6C6D0, 0xFFE2E1EC, 0xFFF0F0FA, 0xFFFEFBFF, 0xFFFFFFFF}},
};
// The steps are uneven at the end, so an index is not simply tone / 10: index 9 is tone 90, but
// index 10 is tone 95 and index 12 is tone 100.
constexpr double kTones[] = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 95, 99, 100};

// Reference hue, chroma and tone of a few colours.
struct HctRow {
  Argb argb;
  double hue;
  double chroma;
  double tone;
};
// White and mid grey have a small chroma here (2.8690 and 1.8872), not zero. Black is the one row
// with chroma 0, which matters for the hue check below.
const HctRow kReferenceHct[] = {
    {0xFF21409A, 274.2053, 52.5174, 30.2137},
    {0xFFFF0000, 27.4082, 113.3579, 53.2329},
    {0xFF00FF00, 142.1399, 108.4101, 87.7370},
    {0xFF0000FF, 282.7882, 87.2307, 32.3026},
    {0xFFFFFFFF, 209.4920, 2.8690, 100.0000},
    {0xFF000000, 0.0000, 0.0000, 0.0000},
    {0xFF6CCBF5, 229.7943, 44.2488, 77.5745},
    {0xFF7F7F7F, 209.4938, 1.8872, 53.1928},
};

// Reference colours for a hue, chroma and tone; some lie outside sRGB.
struct SolveRow {
  double hue;
  double chroma;
  double tone;
  Argb argb;
};
// The first row gives the same colour as tone 40 of the primary palette. In the second, chroma 200
// is more than sRGB can show at that hue and tone, and the expected colour lies on the edge of the
// gamut, with its blue channel at 00. Tones close to 0 and 100 are included because very little
// chroma is possible there.
const SolveRow kReferenceSolve[] = {
    {274.2, 36, 40, 0xFF4D5C92},
    {120, 200, 50, 0xFF6D7F00},
    {0, 50, 50, 0xFFB9577A},
    {200, 80, 90, 0xFF47F9FF},
    {30, 120, 20, 0xFF650B00},
    {300, 10, 99, 0xFFFFFBFF},
    {0, 60, 50, 0xFFC44D7A},
    {30, 20, 1, 0xFF0F0100},
    {30, 60, 75, 0xFFFFA08D},
    {60, 20, 5, 0xFF1F0C00},
    {60, 60, 95, 0xFFFFEEE2},
    {90, 20, 25, 0xFF473A17},
    {120, 20, 50, 0xFF757A55},
    {120, 120, 1, 0xFF030400},
    {150, 20, 75, 0xFFA5C0A4},
    {150, 120, 5, 0xFF001504},
    {180, 20, 95, 0xFFD3F9ED},
    {180, 120, 25, 0xFF004439},
    {210, 20, 99.5, 0xFFFBFEFF},
    {210, 120, 50, 0xFF008392},
    {240, 60, 1, 0xFF000409},
    {240, 120, 75, 0xFF5FC2FF},
    {270, 60, 5, 0xFF000F31},
    {270, 120, 95, 0xFFEEF0FF},
    {300, 60, 25, 0xFF471D96},
    {300, 120, 99.5, 0xFFFFFDFF},
    {330, 60, 50, 0xFFAD54B3},
};

// The table is rounded to four decimals, so a tolerance of 1e-3 absorbs the rounding and still
// catches a real difference.
TEST(Hct, MatchesReferenceForColours) {
  for (const auto& row : kReferenceHct) {
    const Hct hct = Hct::fromArgb(row.argb);
    EXPECT_NEAR(hct.tone(), row.tone, 1e-3) << hex(row.argb);
    EXPECT_NEAR(hct.chroma(), row.chroma, 1e-3) << hex(row.argb);
    // Without chroma a colour has no meaningful hue, so the black row is skipped. The greys keep
    // enough chroma for their hue to be compared.
    if (row.chroma > 1e-3) {
      EXPECT_NEAR(hct.hue(), row.hue, 1e-3) << hex(row.argb);
    }
  }
}

// The solver returns a finished colour, so it must match bit for bit; there is no tolerance as in
// the test above.
TEST(Hct, SolvesLikeReferenceInsideAndOutsideTheGamut) {
  for (const auto& row : kReferenceSolve) {
    EXPECT_EQ(hex(Hct::solve(row.hue, row.chroma, row.tone)), hex(row.argb))
        << row.hue << " " << row.chroma << " " << row.tone;
  }
}

// Converts each colour to hue, chroma and tone and back, and expects the identical value. The
// fully saturated colours lie on the edge of sRGB, where a small error in chroma could already
// land on a neighbouring colour.
TEST(Hct, RoundTripsSrgbCornersAndGrey) {
  for (Argb argb : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu, 0xFF808080u,
                    0xFF21409Au, 0xFF0A1228u}) {
    const Hct hct = Hct::fromArgb(argb);
    EXPECT_EQ(hex(Hct::solve(hct.hue(), hct.chroma(), hct.tone())), hex(argb));
  }
}

TEST(TonalSpot, PalettesMatchReference) {
  const color::TonalSpotPalettes palettes(AppTheme::kSeed);
  // The order must be that of kReferencePalettes, since the loop pairs the two arrays by index.
  const color::TonalPalette* ours[] = {&palettes.primary, &palettes.secondary, &palettes.tertiary,
                                       &palettes.neutral, &palettes.neutralVariant};
  // Has to stop the test rather than just report, because the loop below takes its bound from
  // kReferencePalettes and would read past the end of a shorter array.
  ASSERT_EQ(std::size(ours), std::size(kReferencePalettes));
  for (size_t p = 0; p < std::size(kReferencePalettes); ++p) {
    const auto& row = kReferencePalettes[p];
    // Hue is calculated from the seed and the table holds six decimals, hence the tolerance.
    // Chroma is a set number for each palette and must match as a double.
    EXPECT_NEAR(ours[p]->hue(), row.hue, 1e-4) << row.name;
    EXPECT_DOUBLE_EQ(ours[p]->chroma(), row.chroma) << row.name;
    for (size_t t = 0; t < std::size(kTones); ++t) {
      EXPECT_EQ(hex(ours[p]->tone(kTones[t])), hex(row.tones[t])) << row.name << " T" << kTones[t];
    }
  }
}

TEST(TonalSpot, EveryRoleMatchesReference) {
  // Stops the build when a field is added to ColorScheme without a reference row: the 47 rows must
  // take the same space as the whole struct. This counts only while the struct holds nothing but
  // Argb fields.
  static_assert(sizeof(ColorScheme) == std::size(kReferenceRoles) * sizeof(Argb), "a role has no reference");
  const ColorScheme light = color::tonalSpotScheme(AppTheme::kSeed, false);
  const ColorScheme dark = color::tonalSpotScheme(AppTheme::kSeed, true);
  for (const auto& row : kReferenceRoles) {
    EXPECT_EQ(hex(light.*row.role), hex(row.light)) << row.name << " light";
    EXPECT_EQ(hex(dark.*row.role), hex(row.dark)) << row.name << " dark";
  }
}

// The brand's colours laid over the generated scheme.
struct OverrideRow {
  // Must be spelled exactly like the name in kReferenceRoles, because
  // OtherRolesAreTheGeneratedOnes uses this text to decide which roles to skip.
  const char* role;
  Argb ColorScheme::*member;
  std::array<Argb, 4> values;  // light, light high contrast, dark, dark high contrast
};
// High contrast changes primary, onSurface, onSurfaceVariant and outline; the last three go to
// pure black or white. For onPrimary, surface and error the two contrast levels share one value.
const OverrideRow kOverrides[] = {
    {"primary", &ColorScheme::primary, {0xFF21409A, 0xFF0B1F5C, 0xFF6CCBF5, 0xFFB5ECFF}},
    {"onPrimary", &ColorScheme::onPrimary, {0xFFFFFFFF, 0xFFFFFFFF, 0xFF06204F, 0xFF06204F}},
    {"surface", &ColorScheme::surface, {0xFFFFFFFF, 0xFFFFFFFF, 0xFF0A1228, 0xFF0A1228}},
    {"onSurface", &ColorScheme::onSurface, {0xFF0E1A3A, 0xFF000000, 0xFFE8EEFA, 0xFFFFFFFF}},
    {"onSurfaceVariant", &ColorScheme::onSurfaceVariant, {0xFF3D4A66, 0xFF000000, 0xFFB7C3DD, 0xFFFFFFFF}},
    {"outline", &ColorScheme::outline, {0xFF66728C, 0xFF000000, 0xFF7D8BB0, 0xFFFFFFFF}},
    {"error", &ColorScheme::error, {0xFFA50E0E, 0xFFA50E0E, 0xFFF2B8B5, 0xFFF2B8B5}},
};

// Builds the four themes on the first call and hands out references that stay valid for the rest
// of the run. The index must be 0 to 3, in the order used by OverrideRow::values and by the tests
// below.
const AppTheme& theme(size_t index) {
  static const AppTheme themes[] = {AppTheme::light(), AppTheme::light(true), AppTheme::dark(),
                                    AppTheme::dark(true)};
  return themes[index];
}

TEST(AppTheme, EveryOverriddenRoleInAllFourThemes) {
  for (const auto& row : kOverrides) {
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(hex(theme(i).scheme.*row.member), hex(row.values[i])) << row.role << " theme " << i;
    }
  }
  // The background must follow the overridden surface, not the generated one: 0xFFFFFFFF in the
  // light theme instead of 0xFFFAF8FF.
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(theme(i).background(), theme(i).scheme.surface);
  }
}

// Roles without an override must keep their generated value even when a related role was replaced:
// in the light theme surfaceTint stays 0xFF4D5C92 although primary becomes 0xFF21409A.
TEST(AppTheme, OtherRolesAreTheGeneratedOnes) {
  std::set<std::string> overridden;
  for (const auto& row : kOverrides) {
    overridden.insert(row.role);
  }
  for (size_t i = 0; i < 4; ++i) {
    // Brightness alone picks the column. Theme 1 is high contrast but is compared with the same
    // light values as theme 0, so high contrast may change overridden roles only.
    const bool dark = theme(i).brightness == Brightness::dark;
    for (const auto& row : kReferenceRoles) {
      if (overridden.contains(row.name)) {
        continue;
      }
      EXPECT_EQ(hex(theme(i).scheme.*row.role), hex(dark ? row.dark : row.light)) << row.name << " theme " << i;
    }
  }
}

TEST(AppTheme, BrightnessAndContrastFlags) {
  const Brightness brightness[] = {Brightness::light, Brightness::light, Brightness::dark, Brightness::dark};
  const bool highContrast[] = {false, true, false, true};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(theme(i).brightness, brightness[i]);
    EXPECT_EQ(theme(i).highContrast, highContrast[i]);
    // Comparing primary is enough to show that of() picked the right theme, since its value is
    // different in all four.
    EXPECT_EQ(AppTheme::of(brightness[i], highContrast[i]).scheme.primary, theme(i).scheme.primary);
  }
}

// Searches for exact fragments of the style sheet, spaces and property order included, so
// reformatting the generated CSS needs a change here too.
TEST(AppTheme, CssCarriesTheThemeColoursAndButtonRules) {
  struct Row {
    const char* background;
    const char* primary;
    const char* outline;
  };
  // Surface, primary and outline from kOverrides, written as CSS colours in the order of theme().
  const Row rows[] = {{"#FFFFFF", "#21409A", "#66728C"},
                      {"#FFFFFF", "#0B1F5C", "#000000"},
                      {"#0A1228", "#6CCBF5", "#7D8BB0"},
                      {"#0A1228", "#B5ECFF", "#FFFFFF"}};
  for (size_t i = 0; i < 4; ++i) {
    const std::string css = theme(i).css();
    EXPECT_NE(css.find(std::string(".tilvesen-screen { background-color: ") + rows[i].background),
              std::string::npos)
        << css;
    EXPECT_NE(css.find(std::string("button.filled { min-height: 56px; border: none; background-color: ") +
                       rows[i].primary),
              std::string::npos)
        << css;
    EXPECT_NE(css.find(std::string("button.outlined { min-height: 52px; border: 2px solid ") + rows[i].outline),
              std::string::npos)
        << css;
    // The sizes and the font do not depend on the theme, so one text is expected in all four.
    EXPECT_NE(css.find("min-width: 64px"), std::string::npos);
    EXPECT_NE(css.find("font-size: 18px; font-weight: 600"), std::string::npos);
  }
}

// An opaque colour is written as # and six digits, without its alpha. With any transparency the
// rgba form is needed: alpha 0x80 is 128, and 128 / 255 rounds to 0.50.
TEST(CssColor, Formats) {
  EXPECT_EQ(cssColor(0xFF21409A), "#21409A");
  EXPECT_EQ(cssColor(0xFF000000), "#000000");
  EXPECT_EQ(cssColor(0x80FFFFFF), "rgba(255,255,255,0.50)");
}

}  // namespace
}  // namespace tilvesen
