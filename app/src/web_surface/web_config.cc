/*
 * Supplies the service's hosts and URLs and decides which URLs belong to it. The host names come
 * from the deployment constants, and the home URL, the host lists and the sign-in URL are all
 * derived from mainHost(). isTrustedPage() parses a URL and passes its host to isMainHost(), so
 * both share one comparison of whole, case-folded names.
 */
#include "src/web_surface/web_config.h"

#include <glib.h>

#include "src/core/deployment.h"

namespace tilvesen {
namespace {

// The path, query and fragment as they came; the scheme, host and port are read as always.
constexpr GUriFlags kLenientUriFlags = static_cast<GUriFlags>(G_URI_FLAGS_ENCODED_PATH | G_URI_FLAGS_ENCODED_QUERY |
                                                              G_URI_FLAGS_ENCODED_FRAGMENT | G_URI_FLAGS_PARSE_RELAXED);

// Folds ASCII letters only, whatever the locale, so a Turkish locale cannot change how "I"
// compares.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    c = g_ascii_tolower(c);
  }
  return out;
}

// With no extra characters allowed, all but letters, digits and "-._~" is escaped, so a value
// cannot start a new parameter: "a&b=c" becomes "a%26b%3Dc".
std::string queryComponent(std::string_view value) {
  const std::string text(value);
  gchar* escaped = g_uri_escape_string(text.c_str(), nullptr, FALSE);
  std::string out = escaped != nullptr ? escaped : "";
  g_free(escaped);
  return out;
}

}  // namespace

// The strings are built on first use, so the functions that derive from this one do not depend on
// the order in which globals are initialized.
const std::string& WebConfig::mainHost() {
  static const std::string host(deployment::kMainHost);
  return host;
}

const std::string& WebConfig::wwwHost() {
  static const std::string host = "www." + mainHost();
  return host;
}

const std::string& WebConfig::home() {
  static const std::string url = "https://" + mainHost() + "/";
  return url;
}

const std::vector<std::string>& WebConfig::mainHosts() {
  static const std::vector<std::string> hosts{mainHost(), wwwHost()};
  return hosts;
}

const std::vector<std::string>& WebConfig::frameHosts() {
  static const std::vector<std::string> hosts{mainHost(), wwwHost(), std::string(deployment::kAccountsHost),
                                              std::string(deployment::kAuthDomain)};
  return hosts;
}

bool WebConfig::isMainHost(std::string_view host) {
  const std::string folded = lower(host);
  return folded == mainHost() || folded == wwwHost();
}

bool WebConfig::isAbsoluteUrl(const std::string& text) {
  return g_uri_is_valid(text.c_str(), kLenientUriFlags, nullptr);
}

bool WebConfig::isTrustedPage(const std::optional<std::string>& url) {
  if (!url) {
    return false;
  }
  // An escape that is not UTF-8, or not an escape at all, is the page's business.
  GUri* parsed = g_uri_parse(url->c_str(), kLenientUriFlags, nullptr);
  if (parsed == nullptr) {
    return false;
  }
  const char* scheme = g_uri_get_scheme(parsed);
  const char* host = g_uri_get_host(parsed);
  const int port = g_uri_get_port(parsed);
  // GLib gives port -1 when the URL names none, so no port and ":443" pass while ":8443" does not.
  // The result is worked out before the unref because scheme and host point into the parsed URI.
  const bool trusted = scheme != nullptr && lower(scheme) == "https" && host != nullptr && isMainHost(host) &&
                       (port == -1 || port == 443);
  g_uri_unref(parsed);
  return trusted;
}

// The state "x y", the challenge "abc" and port 5000 give
// "?state=x%20y&code_challenge=abc&code_challenge_method=S256&port=5000" after the path.
std::string WebConfig::signInPage(std::string_view challenge, int port, std::string_view state) {
  return "https://" + mainHost() + std::string(kSignInPath) + "?state=" + queryComponent(state) +
         "&code_challenge=" + queryComponent(challenge) + "&code_challenge_method=S256&port=" + std::to_string(port);
}

// Compiled once and shared, as building a regex costs far more than matching with it.
const std::regex& WebConfig::signInCodePattern() {
  static const std::regex pattern("^[A-Za-z0-9_-]{43}$");
  return pattern;
}

}  // namespace tilvesen
