/*
 * Copies the build's version constants into a static that the first call creates.
 */
#include "src/core/package_info.h"

#include "src/core/deployment.h"

namespace tilvesen {

const PackageInfo& PackageInfo::current() {
  static const PackageInfo info{std::string(deployment::kAppVersion), std::string(deployment::kAppBuild)};
  return info;
}

}  // namespace tilvesen
