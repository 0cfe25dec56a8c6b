/*
 * Checks which command a key press or mouse button stands for, how a key on a non-Latin layout
 * finds its Latin letter, and how the zoom level steps. The tests call plain functions with
 * literal values, so they need no window, event or page. Keys and zoom levels come from tables,
 * where a failing row prints its inputs and the remaining rows still run. Nothing is shared
 * between tests but constants, so their order does not matter.
 */
#include "browser/webkit/key_commands.h"

#include <gtest/gtest.h>

namespace tilvesen::browser {
namespace {

// C++ does not turn an integer into the enum GdkModifierType by itself, hence the cast. The OR of
// two masks below is an integer too and is cast back the same way.
constexpr auto kNone = static_cast<GdkModifierType>(0);
constexpr auto kCtrl = GDK_CONTROL_MASK;
constexpr auto kShift = GDK_SHIFT_MASK;
constexpr auto kAlt = GDK_MOD1_MASK;
constexpr auto kCtrlShift = static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK);
constexpr auto kCtrlAlt = static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_MOD1_MASK);
// Ctrl with the GDK_LOCK_MASK bit also set. The table expects r in this state to reload, as with
// Ctrl alone, so an exact comparison of the whole state would break that row.
constexpr auto kCtrlNumLock = static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_LOCK_MASK);

struct KeyCase {
  guint keyval;
  GdkModifierType state;
  KeyCommand expected;
};

TEST(KeyCommandsTest, KeysMapToTheirCommands) {
  // Shift is not treated alike for every key: Ctrl+Shift+plus still zooms in, since many layouts
  // need Shift to type a plus, while Ctrl+Shift+0 and Ctrl+Shift+P give None.
  const KeyCase cases[] = {
      {GDK_KEY_F5, kNone, KeyCommand::Reload},
      {GDK_KEY_F5, kCtrl, KeyCommand::ReloadBypassingCache},
      {GDK_KEY_F5, kShift, KeyCommand::ReloadBypassingCache},
      {GDK_KEY_F5, kAlt, KeyCommand::None},
      {GDK_KEY_r, kCtrl, KeyCommand::Reload},
      {GDK_KEY_R, kCtrlShift, KeyCommand::ReloadBypassingCache},
      {GDK_KEY_r, kNone, KeyCommand::None},  // typing an r
      {GDK_KEY_r, kCtrlAlt, KeyCommand::None},
      {GDK_KEY_r, kCtrlNumLock, KeyCommand::Reload},
      {GDK_KEY_plus, kCtrl, KeyCommand::ZoomIn},
      {GDK_KEY_plus, kCtrlShift, KeyCommand::ZoomIn},
      {GDK_KEY_equal, kCtrl, KeyCommand::ZoomIn},
      {GDK_KEY_KP_Add, kCtrl, KeyCommand::ZoomIn},
      {GDK_KEY_plus, kNone, KeyCommand::None},
      {GDK_KEY_minus, kCtrl, KeyCommand::ZoomOut},
      {GDK_KEY_KP_Subtract, kCtrl, KeyCommand::ZoomOut},
      {GDK_KEY_minus, kNone, KeyCommand::None},
      {GDK_KEY_0, kCtrl, KeyCommand::ZoomReset},
      {GDK_KEY_KP_0, kCtrl, KeyCommand::ZoomReset},
      {GDK_KEY_0, kCtrlShift, KeyCommand::None},
      {GDK_KEY_Left, kAlt, KeyCommand::Back},
      {GDK_KEY_Right, kAlt, KeyCommand::Forward},
      {GDK_KEY_Left, kNone, KeyCommand::None},  // moving the caret
      {GDK_KEY_Left, kCtrl, KeyCommand::None},
      {GDK_KEY_Back, kNone, KeyCommand::Back},
      {GDK_KEY_Forward, kNone, KeyCommand::Forward},
      {GDK_KEY_p, kCtrl, KeyCommand::Print},
      {GDK_KEY_P, kCtrlShift, KeyCommand::None},
      {GDK_KEY_p, kNone, KeyCommand::None},
      {GDK_KEY_f, kCtrl, KeyCommand::Find},
      {GDK_KEY_F, kCtrlShift, KeyCommand::None},
      {GDK_KEY_f, kNone, KeyCommand::None},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(CommandForKey(c.keyval, c.state), c.expected) << gdk_keyval_name(c.keyval) << " with state " << c.state;
  }
}

TEST(KeyCommandsTest, ANonLatinLetterCountsAsTheLatinLetterOfItsKey) {
  // The key of R on a layout list of Arabic, then US, then Russian.
  const KeyInLayout r_key[] = {{0, 0, GDK_KEY_Arabic_qaf},
                               {0, 1, GDK_KEY_Arabic_fatha},
                               {2, 0, GDK_KEY_Cyrillic_ka},
                               {1, 1, GDK_KEY_R},
                               {1, 0, GDK_KEY_r}};
  // Entries read as layout, shift level, keyval. Layout 1 lists R at level 1 before r at level 0,
  // yet r is expected, so the unshifted level wins over list order.
  EXPECT_EQ(LatinKeyvalFor(GDK_KEY_Arabic_qaf, r_key, 5), GDK_KEY_r);
  EXPECT_EQ(LatinKeyvalFor(GDK_KEY_Cyrillic_ka, r_key, 5), GDK_KEY_r);
  // Latin letters, digits and function keys are read as they are.
  EXPECT_EQ(LatinKeyvalFor(GDK_KEY_r, r_key, 5), 0U);
  // Zero means there is no Latin letter to put in place of the key, not that the key is unknown.
  EXPECT_EQ(LatinKeyvalFor(GDK_KEY_F5, r_key, 5), 0U);
  // No layout with a Latin letter on that key.
  const KeyInLayout arabic_only[] = {{0, 0, GDK_KEY_Arabic_qaf}, {0, 1, GDK_KEY_Arabic_fatha}};
  EXPECT_EQ(LatinKeyvalFor(GDK_KEY_Arabic_qaf, arabic_only, 2), 0U);
  // The lowest layout wins, whatever the order of the list.
  const KeyInLayout two_latin[] = {{2, 0, GDK_KEY_p}, {0, 0, GDK_KEY_Cyrillic_ka}, {1, 0, GDK_KEY_r}};
  // The p of layout 2 comes first in the list, but the r of layout 1 is the answer; layout 0 has
  // only a Cyrillic letter.
  EXPECT_EQ(LatinKeyvalFor(GDK_KEY_Cyrillic_ka, two_latin, 3), GDK_KEY_r);
}

TEST(KeyCommandsTest, OnlyTheBackAndForwardButtonsNavigate) {
  EXPECT_EQ(CommandForButton(8), KeyCommand::Back);
  EXPECT_EQ(CommandForButton(9), KeyCommand::Forward);
  for (guint button : {1U, 2U, 3U, 10U}) {
    EXPECT_EQ(CommandForButton(button), KeyCommand::None) << button;
  }
}

TEST(KeyCommandsTest, ZoomMovesOneStepAndHoldsAtTheEnds) {
  struct Case {
    double level;
    int direction;
    double expected;
  };
  // A level beyond an end comes back to that end: 9.0 stepped down gives 5.0 and 0.1 stepped up
  // gives 0.25.
  const Case cases[] = {
      {1.0, 1, 1.1},  {1.0, -1, 0.9},   {1.1, -1, 1.0}, {0.9, 1, 1.0},
      {1.05, 1, 1.1}, {1.05, -1, 1.0},  // between steps: to the next one either way
      {5.0, 1, 5.0},  {0.25, -1, 0.25}, {9.0, -1, 5.0}, {0.1, 1, 0.25},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(ZoomStep(c.level, c.direction), c.expected) << c.level << " by " << c.direction;
  }
}

}  // namespace
}  // namespace tilvesen::browser
