// What a key or mouse button asks of the page while the page has the focus, and the page's zoom
// steps. Pure: the keys are GDK key values and modifier masks.
#pragma once

#include <gdk/gdk.h>

namespace tilvesen::browser {

enum class KeyCommand {
  None,
  Reload,
  ReloadBypassingCache,
  ZoomIn,
  ZoomOut,
  ZoomReset,
  Back,
  Forward,
  Print,
  Find,
};

// Modifiers other than Control, Shift, Alt, Super and Meta (Caps Lock, Num Lock) are ignored.
KeyCommand CommandForKey(guint keyval, GdkModifierType state);
// For a key that types a letter of a non-Latin script: the Latin letter the same key gives in
// the lowest layout that has one, as browsers read Ctrl+R on an Arabic layout. `layouts` is the
// key's (layout, level, keyval) list as the display maps it; 0 when no layout has one.
struct KeyInLayout {
  int layout;
  int level;
  guint keyval;
};
guint LatinKeyvalFor(guint keyval, const KeyInLayout* layouts, int count);

// The mouse's back (8) and forward (9) buttons.
KeyCommand CommandForButton(guint button);
bool IsZoomCommand(KeyCommand command);

// The zoom level one step up (direction > 0) or down from `level`; the ends of the steps hold.
double ZoomStep(double level, int direction);

}  // namespace tilvesen::browser
