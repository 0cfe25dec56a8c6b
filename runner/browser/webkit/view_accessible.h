// The web view's object for screen readers is the engine's ATK socket. Once the page is plugged in,
// the accessibility bridge answers for the socket's states with those of the page's root, which has
// none, and a reader takes a view that is neither enabled nor sensitive for a disabled one
// ("grayed"). Here the socket reports the states of the widget it stands for, as every GTK
// widget's object does, and tells their changes.
#pragma once

#include <gtk/gtk.h>

namespace tilvesen::browser {

// From now on, for as long as the view lives, whichever page is plugged in.
void ViewAccessibleFollowWidget(GtkWidget* view);

// The view claims the focus for screen readers only while it holds a loaded page: a reader that
// comes to the view then reads the page's title, and a reader already on it hears the title of
// each page as it loads (the keyboard itself stays where it is). With `tell` false the change is
// not told: a reader already on something inside the page stays there.
void ViewAccessibleSetPageReady(GtkWidget* view, bool ready, bool tell = true);

}  // namespace tilvesen::browser
