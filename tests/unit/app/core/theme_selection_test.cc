/*
 * Checks the choice of theme in two table-driven suites. One passes a preference and a desktop
 * appearance to selectTheme and looks at the resulting brightness, contrast flag and primary
 * colour. The other passes raw desktop settings to desktopAppearanceFrom, whose result is the kind
 * of value the first suite takes as input. Every row of a table runs as a test of its own.
 */
#include "src/core/theme_selection.h"

#include <gtest/gtest.h>

namespace tilvesen {
namespace {

struct SelectCase {
  ThemePreference preference;
  DesktopAppearance desktop;
  Brightness brightness;
  bool highContrast;
};

class SelectThemeTest : public ::testing::TestWithParam<SelectCase> {};

// Comparing the primary colour with AppTheme::of for the expected pair catches a theme whose flags
// are right but whose colours belong to another variant.
TEST_P(SelectThemeTest, PicksBrightnessAndContrast) {
  const AppTheme theme = selectTheme(GetParam().preference, GetParam().desktop);
  EXPECT_EQ(theme.brightness, GetParam().brightness);
  EXPECT_EQ(theme.highContrast, GetParam().highContrast);
  EXPECT_EQ(theme.scheme.primary, AppTheme::of(GetParam().brightness, GetParam().highContrast).scheme.primary);
}

// An explicit preference overrides only the brightness, while the contrast still comes from the
// desktop: light with a desktop of {true, true} gives a light theme in high contrast.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectThemeTest,
    ::testing::Values(SelectCase{ThemePreference::system, {false, false}, Brightness::light, false},
                      SelectCase{ThemePreference::system, {true, false}, Brightness::dark, false},
                      SelectCase{ThemePreference::system, {true, true}, Brightness::dark, true},
                      SelectCase{ThemePreference::system, {false, true}, Brightness::light, true},
                      SelectCase{ThemePreference::light, {true, false}, Brightness::light, false},
                      SelectCase{ThemePreference::light, {true, true}, Brightness::light, true},
                      SelectCase{ThemePreference::dark, {false, false}, Brightness::dark, false},
                      SelectCase{ThemePreference::dark, {false, true}, Brightness::dark, true}));

struct DesktopCase {
  // Becomes the suffix of the test's name, so it must be unique in the table and hold only
  // characters GoogleTest accepts there.
  const char* name;
  DesktopSettings settings;
  DesktopAppearance expected;
};

class DesktopAppearanceTest : public ::testing::TestWithParam<DesktopCase> {};

TEST_P(DesktopAppearanceTest, ReadsTheDesktop) {
  EXPECT_EQ(desktopAppearanceFrom(GetParam().settings), GetParam().expected);
}

// A portal value of 2 gives light even against a dark GTK flag and theme name, whereas 0 settles
// nothing and lets "Adwaita-dark" decide. "Darkwater" stays light, so the word dark somewhere in a
// name is not enough.
INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopAppearanceTest,
    ::testing::Values(
        DesktopCase{"Nothing", {std::nullopt, std::nullopt, false, "Adwaita"}, {false, false}},
        DesktopCase{"PortalDark", {1u, std::nullopt, false, "Adwaita"}, {true, false}},
        DesktopCase{"PortalLightBeatsDarkTheme", {2u, std::nullopt, true, "Adwaita-dark"}, {false, false}},
        DesktopCase{"PortalNoPreferenceFallsBack", {0u, std::nullopt, false, "Adwaita-dark"}, {true, false}},
        DesktopCase{"GtkPreferDark", {std::nullopt, std::nullopt, true, "Adwaita"}, {true, false}},
        DesktopCase{"DarkVariantName", {std::nullopt, std::nullopt, false, "Adwaita:dark"}, {true, false}},
        DesktopCase{"HighContrastTheme", {std::nullopt, std::nullopt, false, "HighContrast"}, {false, true}},
        DesktopCase{"HighContrastInverse", {std::nullopt, std::nullopt, false, "HighContrastInverse"},
                    {true, true}},
        DesktopCase{"PortalContrast", {std::nullopt, 1u, false, "Adwaita"}, {false, true}},
        DesktopCase{"PortalContrastNone", {1u, 0u, false, "Adwaita"}, {true, false}},
        DesktopCase{"DarkWordInsideIsNotDark", {std::nullopt, std::nullopt, false, "Darkwater"}, {false, false}}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tilvesen
