// Where the browser profile lives: website data under the user's data
// folder, the HTTP cache under the user's cache folder.
#pragma once

#include "browser/browser_types.h"

namespace tilvesen::host {

// $XDG_DATA_HOME/Tessaro/Tilvesen/WebKit and $XDG_CACHE_HOME/Tessaro/Tilvesen/WebKit
// (GLib's defaults when the variables are unset).
browser::ProfileFolders UserDataFolder();

}  // namespace tilvesen::host
