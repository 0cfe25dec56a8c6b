/*
 * Reads an edition's minimum version out of manifest text, giving none at the first step that
 * fails: parsing, field lookup or version form.
 */
#include "src/update/minimum_version.h"

#include "src/update/manifest_json.h"
#include "src/update/versions.h"

namespace tilvesen {

std::optional<std::string> MinimumVersion::fromJson(std::string_view text, const UpdateEdition& edition) {
  const std::optional<nlohmann::json> manifest = readManifestObject(text);
  if (!manifest) {
    return std::nullopt;
  }
  // The temporary string supplies the terminating NUL and lives until the call returns.
  std::optional<std::string> version = manifestText(*manifest, std::string(edition.minimumField).c_str());
  if (!version || !isVersionForm(*version)) {
    return std::nullopt;
  }
  return version;
}

}  // namespace tilvesen
