#pragma once

#include <gtk/gtk.h>

namespace tilvesen::runner {

// What a launch gives the app to come forward with: a startup id (DESKTOP_STARTUP_ID, X11's
// startup notification, also GTK's name for a Wayland token) or an xdg-activation token
// (XDG_ACTIVATION_TOKEN, which some Wayland launchers give alone). GTK 3 knows only the first
// (and takes it before main), so the application below uses the token where there is no id: for
// its first window, or handed on by a second start. Call at the start of main; the token then
// leaves the environment, so that no program the app starts inherits a used one.
void AdoptActivationToken();

// The app's GtkApplication. On top of GTK's own handling, an activation that carries only an
// "activation-token" (a desktop activating the app over D-Bus) raises the window with it and ends
// its startup notification, as GTK does for a "desktop-startup-id".
GtkApplication* NewApplication(const char* id, GApplicationFlags flags);

}  // namespace tilvesen::runner
