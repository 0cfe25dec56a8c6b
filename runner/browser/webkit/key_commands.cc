#include "browser/webkit/key_commands.h"

#include <array>

namespace tilvesen::browser {
namespace {

// Alt is Mod1 in GTK 3; Num Lock (Mod2) and the other Mod masks are ignored like Caps Lock.
constexpr auto kModifiers = static_cast<GdkModifierType>(
    GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK | GDK_META_MASK);

// The steps people know from their browsers.
constexpr std::array kZoomLevels{0.25, 0.33, 0.5,  0.67, 0.75, 0.8, 0.9, 1.0, 1.1,
                                 1.25, 1.5,  1.75, 2.0,  2.5,  3.0, 4.0, 5.0};
// Lets a level that is slightly off a step count as that step: from 1.0999999 zooming in gives
// 1.25, where a bare comparison would give 1.1 and seem to do nothing.
constexpr double kEpsilon = 0.001;

}  // namespace

KeyCommand CommandForKey(guint keyval, GdkModifierType state) {
  const auto mods = static_cast<GdkModifierType>(state & kModifiers);
  // Equality, not a bit test: Ctrl+Alt+R sets none of these three and so gives no command.
  const bool ctrl = mods == GDK_CONTROL_MASK;
  const bool ctrl_shift = mods == (GDK_CONTROL_MASK | GDK_SHIFT_MASK);
  const bool alt = mods == GDK_MOD1_MASK;
  // Shift or Caps Lock delivers R instead of r; folding the case lets one label serve both.
  switch (gdk_keyval_to_lower(keyval)) {
    case GDK_KEY_F5:
      if (mods == 0) {
        return KeyCommand::Reload;
      }
      return ctrl || mods == GDK_SHIFT_MASK ? KeyCommand::ReloadBypassingCache : KeyCommand::None;
    case GDK_KEY_r:
      if (ctrl) {
        return KeyCommand::Reload;
      }
      return ctrl_shift ? KeyCommand::ReloadBypassingCache : KeyCommand::None;
    case GDK_KEY_Reload:
      return mods == 0 ? KeyCommand::Reload : KeyCommand::None;
    // Plus needs Shift on many layouts, so Shift may come with it.
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_KP_Add:
      return ctrl || ctrl_shift ? KeyCommand::ZoomIn : KeyCommand::None;
    case GDK_KEY_minus:
    case GDK_KEY_KP_Subtract:
      return ctrl || ctrl_shift ? KeyCommand::ZoomOut : KeyCommand::None;
    case GDK_KEY_0:
    case GDK_KEY_KP_0:
      return ctrl ? KeyCommand::ZoomReset : KeyCommand::None;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
      return alt ? KeyCommand::Back : KeyCommand::None;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
      return alt ? KeyCommand::Forward : KeyCommand::None;
    case GDK_KEY_Back:
      return mods == 0 ? KeyCommand::Back : KeyCommand::None;
    case GDK_KEY_Forward:
      return mods == 0 ? KeyCommand::Forward : KeyCommand::None;
    case GDK_KEY_p:
      return ctrl ? KeyCommand::Print : KeyCommand::None;
    case GDK_KEY_f:
      return ctrl ? KeyCommand::Find : KeyCommand::None;
    default:
      return KeyCommand::None;
  }
}

guint LatinKeyvalFor(guint keyval, const KeyInLayout* layouts, int count) {
  const gunichar typed = gdk_keyval_to_unicode(keyval);
  if (typed < 0x80 || !g_unichar_isalpha(typed)) {
    return 0;
  }
  guint found = 0;
  int found_layout = 0;
  for (int i = 0; i < count; ++i) {
    const KeyInLayout& key = layouts[i];
    const gunichar latin = gdk_keyval_to_unicode(key.keyval);
    // Level 0 is the key without Shift. Entries may come in any order: with r in layouts 2 and
    // then 1, the one from layout 1 wins. Digits are accepted as well as letters.
    if (key.level == 0 && latin < 0x80 && g_ascii_isalnum(static_cast<char>(latin)) &&
        (found == 0 || key.layout < found_layout)) {
      found = key.keyval;
      found_layout = key.layout;
    }
  }
  return found;
}

KeyCommand CommandForButton(guint button) {
  switch (button) {
    case 8:
      return KeyCommand::Back;
    case 9:
      return KeyCommand::Forward;
    default:
      return KeyCommand::None;
  }
}

bool IsZoomCommand(KeyCommand command) {
  return command == KeyCommand::ZoomIn || command == KeyCommand::ZoomOut ||
         command == KeyCommand::ZoomReset;
}

// From 1.0 one step up is 1.1 and one down is 0.9; from 1.05, between steps, down gives 1.0. A
// direction of 0 counts as down.
double ZoomStep(double level, int direction) {
  if (direction > 0) {
    for (double step : kZoomLevels) {
      if (step > level + kEpsilon) {
        return step;
      }
    }
    // Nothing lies above: 5.0 stays, and a level beyond the table comes back to 5.0.
    return kZoomLevels.back();
  }
  for (auto it = kZoomLevels.rbegin(); it != kZoomLevels.rend(); ++it) {
    if (*it < level - kEpsilon) {
      return *it;
    }
  }
  return kZoomLevels.front();
}

}  // namespace tilvesen::browser
