/*
 * Builds the data and cache paths of the browser profile from GLib's per-user directories; a null
 * or empty base gives an empty path.
 */
#include "host/user_data_folder.h"

#include <glib.h>

#include <string>

namespace tilvesen::host {
namespace {

std::string ProfileUnder(const char* base) {
  if (base == nullptr || *base == '\0') {
    return {};
  }
  g_autofree char* path = g_build_filename(base, "Tessaro", "Tilvesen", "WebKit", nullptr);
  // The returned string copies the path before g_autofree releases it.
  return path;
}

}  // namespace

browser::ProfileFolders UserDataFolder() {
  return browser::ProfileFolders{ProfileUnder(g_get_user_data_dir()),
                                 ProfileUnder(g_get_user_cache_dir()), ""};
}

}  // namespace tilvesen::host
