// The update manifests' readers on any text, for both editions, and the download rule on the text
// itself. Every offer is checked against its own text, read here without a URL parser: the version
// has the version form, and the download is "https://", the main or www host (any case) with no
// port or port 443, no user part, query or fragment, and "/indir/<file>" ending with one of the
// edition's two kinds.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "src/core/deployment.h"
#include "src/update/minimum_version.h"
#include "src/update/versions.h"
#include "src/update/windows_release.h"

namespace {

using tilvesen::UpdateEdition;

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

bool IsServiceAuthority(std::string_view authority) {
  const std::size_t colon = authority.find(':');
  const std::string host = Lower(authority.substr(0, colon));
  const std::string main(tilvesen::deployment::kMainHost);
  if (host != main && host != "www." + main) {
    return false;
  }
  if (colon == std::string_view::npos) {
    return true;
  }
  // An empty port, or 443 with leading zeros, is still the default port.
  const std::string_view port = authority.substr(colon + 1);
  if (port.find_first_not_of("0123456789") != std::string_view::npos) {
    return false;
  }
  return port.empty() || port.substr(std::min(port.find_first_not_of('0'), port.size())) == "443";
}

bool LooksAcceptable(std::string_view url, std::string_view suffix) {
  if (url.size() < 8 || Lower(url.substr(0, 8)) != "https://" ||
      url.find_first_of("?#\\ ") != std::string_view::npos) {
    return false;
  }
  const std::size_t path = url.find('/', 8);
  if (path == std::string_view::npos || !IsServiceAuthority(url.substr(8, path - 8))) {
    return false;
  }
  const std::string_view rest = url.substr(path);
  return rest.starts_with("/indir/") && rest.substr(7).find('/') == std::string_view::npos &&
         rest.size() > 7 && url.ends_with(suffix);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const UpdateEdition* edition : {&tilvesen::kWindowsEdition, &tilvesen::kLinuxEdition}) {
    if (const auto minimum = tilvesen::MinimumVersion::fromJson(text, *edition)) {
      FUZZ_CHECK(tilvesen::isVersionForm(*minimum));
    }
    if (const auto release = tilvesen::WindowsRelease::fromJson(text, *edition)) {
      FUZZ_CHECK(tilvesen::isVersionForm(release->version));
      FUZZ_CHECK(LooksAcceptable(release->downloadUrl, edition->installerSuffix) ||
                 LooksAcceptable(release->downloadUrl, edition->archiveSuffix));
    }
  }
  for (const std::string_view suffix : {".deb", ".exe", ".tar.gz"}) {
    if (tilvesen::WindowsRelease::isAcceptableDownload(text, suffix)) {
      FUZZ_CHECK(LooksAcceptable(text, suffix));
    }
  }
  return 0;
}
