#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "src/core/platform.h"

namespace tilvesen {

// The minimum manifest: the lowest version of each edition the service still supports.
class MinimumVersion {
 public:
  static constexpr std::string_view manifestPath = kMinimumManifestPath;

  // The edition's field when it is a text of the version form; none for anything else.
  static std::optional<std::string> fromJson(std::string_view text, const UpdateEdition& edition = platform::kUpdateEdition);
};

}  // namespace tilvesen
