#pragma once

#include <string_view>

namespace tilvesen::platform {

// The values that tell the service which edition of the app it talks to.
// The user-agent suffix's "platform" item.
inline constexpr std::string_view kName = "linux";

}  // namespace tilvesen::platform
