// One log of every call the fake browser receives, shared by all its parts.
#pragma once

#include <string>
#include <vector>

namespace tilvesen::browser::fake {

using CallLog = std::vector<std::string>;

}  // namespace tilvesen::browser::fake
