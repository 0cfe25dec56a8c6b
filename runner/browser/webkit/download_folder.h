// Where downloads are saved: the user's downloads folder, one new file per download.
#pragma once

#include <optional>
#include <string>

namespace tilvesen::browser {

// The desktop's downloads folder (XDG), or ~/Downloads when none is set.
std::string DownloadsFolder();

// Creates an empty file, mode 0644, for `safe_name` in `folder` (made if missing), or for its
// first numbered alternative that is not taken and whose companion (the name followed by
// `companion_suffix`, when not empty: where a writer works before it renames) does not exist
// either; nothing existing is replaced or followed. Its path, or nothing when no file could be
// made.
std::optional<std::string> ReserveDownloadFile(const std::string& folder,
                                               const std::string& safe_name,
                                               const std::string& companion_suffix = "");

}  // namespace tilvesen::browser
