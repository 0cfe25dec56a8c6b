#pragma once

#include <string_view>

namespace tilvesen {

// What an edition of the app reads from the service's update manifests.
struct UpdateEdition {
  // The release manifest, on the service's main host.
  std::string_view releasePath;
  // The minimum manifest's field that holds this edition's lowest supported version.
  std::string_view minimumField;
  // How the file names of the release's two kinds of download end (case-sensitive).
  std::string_view installerSuffix;
  std::string_view archiveSuffix;
};

inline constexpr UpdateEdition kWindowsEdition{"/indir/windows.json", "windows", ".exe", ".zip"};
inline constexpr UpdateEdition kLinuxEdition{"/indir/linux.json", "linux", ".deb", ".tar.gz"};

// Both editions share the minimum manifest.
inline constexpr std::string_view kMinimumManifestPath = "/indir/minimum.json";

}  // namespace tilvesen
