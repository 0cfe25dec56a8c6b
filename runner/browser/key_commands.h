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
};

// Modifiers other than Control, Shift, Alt, Super and Meta (Caps Lock, Num Lock) are ignored.
KeyCommand CommandForKey(guint keyval, GdkModifierType state);
// The mouse's back (8) and forward (9) buttons.
KeyCommand CommandForButton(guint button);
bool IsZoomCommand(KeyCommand command);

// The zoom level one step up (direction > 0) or down from `level`; the ends of the steps hold.
double ZoomStep(double level, int direction);

}  // namespace tilvesen::browser
