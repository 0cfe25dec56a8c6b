// The one-child container the browser's view sits in. It notices the keyboard focus about to
// leave the page, so that the focus can cycle within it.
//
// Works around the engine giving a Tab it could not use back to the window after it has already
// handed the focus on (observed on WebKitGTK 2.50 by typing Tab past the page's last element):
// the window's key bindings would move the focus, and report it leaving, a second time. The bin
// swallows that Tab. Can go when the engine consumes the Tab it moved the focus with.
#pragma once

#include <gtk/gtk.h>

#include "browser/browser_types.h"

namespace tilvesen::browser {

// Returns true when the focus is to stay in the page.
using FocusLeaving = bool (*)(MoveFocusReason reason, void* data);

// A floating, shown widget; `child` becomes its only child. The bin never destroys its child:
// destroying the bin (or the window it is in) leaves the child unparented for its owner.
GtkWidget* FocusBinNew(GtkWidget* child);
// With a null `leaving` the focus simply moves on.
void FocusBinSetLeaving(GtkWidget* bin, FocusLeaving leaving, void* data);

}  // namespace tilvesen::browser
