#include "src/update/windows_release.h"

#include <glib.h>

#include <algorithm>

#include "src/update/manifest_json.h"
#include "src/update/versions.h"
#include "src/web_surface/web_config.h"

namespace tilvesen {
namespace {

constexpr std::string_view kDownloadFolder = "/indir/";

// The characters a URL may hold unescaped. Anything else (spaces, backslashes, non-ASCII) is read
// differently by different parsers, so such a text is refused before it is parsed.
bool hasOnlyUrlCharacters(std::string_view text) {
  constexpr std::string_view kAllowed =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~:/?#[]@!$&'()*+,;=%";
  return std::all_of(text.begin(), text.end(), [&](char c) { return kAllowed.find(c) != std::string_view::npos; });
}

// The host and path as written are the ones the parser read: no percent-escapes in the host and no
// "." or ".." segments, which the parser resolves and a reader of the text does not.
bool isWrittenPlainly(std::string_view text, std::string_view parsedPath) {
  const size_t start = text.find("://");
  if (start == std::string_view::npos) {
    return false;
  }
  const size_t pathStart = text.find('/', start + 3);
  if (pathStart == std::string_view::npos) {
    return false;
  }
  const std::string_view authority = text.substr(start + 3, pathStart - start - 3);
  return WebConfig::isMainHost(authority.substr(0, authority.find(':'))) && text.substr(pathStart) == parsedPath;
}

std::optional<std::string> download(const nlohmann::json& manifest, const char* key, std::string_view suffix) {
  std::optional<std::string> url = manifestText(manifest, key);
  if (!url || !WindowsRelease::isAcceptableDownload(*url, suffix)) {
    return std::nullopt;
  }
  return url;
}

}  // namespace

bool WindowsRelease::isAcceptableDownload(std::string_view url, std::string_view suffix) {
  const std::string text(url);
  if (text.empty() || !hasOnlyUrlCharacters(text) || !WebConfig::isTrustedPage(text)) {
    return false;
  }
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (uri == nullptr) {
    return false;
  }
  const std::string path = g_uri_get_path(uri);
  const bool bare = g_uri_get_userinfo(uri) == nullptr && g_uri_get_query(uri) == nullptr &&
                    g_uri_get_fragment(uri) == nullptr;
  g_uri_unref(uri);
  if (!bare || !isWrittenPlainly(text, path) || !path.starts_with(kDownloadFolder)) {
    return false;
  }
  const std::string_view file = std::string_view(path).substr(kDownloadFolder.size());
  return file.find('/') == std::string_view::npos && file.ends_with(suffix);
}

std::optional<WindowsRelease> WindowsRelease::fromJson(std::string_view text, const UpdateEdition& edition) {
  const std::optional<nlohmann::json> manifest = readManifestObject(text);
  if (!manifest) {
    return std::nullopt;
  }
  std::optional<std::string> version = manifestText(*manifest, "version");
  if (!version || !isVersionForm(*version)) {
    return std::nullopt;
  }
  std::optional<std::string> url = download(*manifest, "installer", edition.installerSuffix);
  if (!url) {
    url = download(*manifest, "url", edition.archiveSuffix);
  }
  if (!url) {
    return std::nullopt;
  }
  return WindowsRelease{std::move(*version), std::move(*url)};
}

}  // namespace tilvesen
