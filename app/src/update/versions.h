#pragma once

#include <string_view>

namespace tilvesen {

// One to four groups of decimal digits separated by single dots.
bool isVersionForm(std::string_view text);

// -1, 0 or 1 as `a` is older than, the same as or newer than `b`. Groups are compared as numbers
// from the first; a missing group or one that is not all digits counts as 0, so 1.2 equals 1.2.0.
int compareVersions(std::string_view a, std::string_view b);

}  // namespace tilvesen
