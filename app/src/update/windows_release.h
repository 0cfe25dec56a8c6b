#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "src/core/platform.h"

namespace tilvesen {

// The release manifest's offer: the current release's version and where to download it.
struct WindowsRelease {
  std::string version;
  std::string downloadUrl;

  // The offer when "version" has the version form and "installer" (or else "url") is an acceptable
  // download of the edition's kind; none for anything else.
  static std::optional<WindowsRelease> fromJson(std::string_view text, const UpdateEdition& edition = platform::kUpdateEdition);

  // Only the service's own downloads: https on its main or www host at the default port, no user
  // information, query or fragment, and a path "/indir/<file>" whose file name ends with `suffix`.
  static bool isAcceptableDownload(std::string_view url, std::string_view suffix);
};

}  // namespace tilvesen
