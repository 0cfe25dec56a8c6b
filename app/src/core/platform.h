#pragma once

#include <string_view>

#include "src/update/update_edition.h"

namespace tilvesen::platform {

// The values that tell the service which edition of the app it talks to.
// The user-agent suffix's "platform" item.
inline constexpr std::string_view kName = "linux";
// What the update check reads from the manifests.
inline constexpr const UpdateEdition& kUpdateEdition = kLinuxEdition;

}  // namespace tilvesen::platform
