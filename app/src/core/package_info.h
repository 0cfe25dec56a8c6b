#pragma once

#include <string>

namespace tilvesen {

// The running application's version and build number, as the build set them (6.3.0 and 63000).
struct PackageInfo {
  std::string version;
  std::string buildNumber;

  // Read once per process.
  static const PackageInfo& current();
};

}  // namespace tilvesen
