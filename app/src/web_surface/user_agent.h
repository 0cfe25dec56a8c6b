#pragma once

#include <string>
#include <string_view>

#include "src/core/package_info.h"

namespace tilvesen {

// The text the browser appends, after a space, to its own user agent, so that the service can tell
// the app, its version and the system's version:
// TilvesenApp/6.3.0 (platform=linux; app_version=6.3.0; app_build=63000; os_version=12)
class UserAgent {
 public:
  static constexpr std::string_view kProduct = "TilvesenApp";

  // Built once per process; "TilvesenApp" alone when building it failed. Never throws.
  static const std::string& applicationSuffix();
  // The distribution's version from os-release: VERSION_ID, else VERSION, else empty. Never throws.
  static std::string osVersion();

  // The suffix for these values, each cleaned.
  static std::string suffixFor(const PackageInfo& package, std::string_view osVersion);
  // The version an os-release file gives (its text), by the same rule as osVersion.
  static std::string osVersionFrom(std::string_view osRelease);
  // ";", "(", ")", CR and LF become "_", every run of white space one space, both ends trimmed; the
  // result is valid UTF-8.
  static std::string clean(std::string_view text);
};

}  // namespace tilvesen
