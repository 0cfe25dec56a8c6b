#pragma once

#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace tilvesen {

// The service's fixed web endpoints and host lists. URLs are text; they are parsed where their parts
// matter.
class WebConfig {
 public:
  static constexpr std::string_view kSignInPath = "/giris/uygulama";

  // The https URL of the main host with the path "/".
  static const std::string& home();
  static const std::string& mainHost();
  // The main host with "www." in front.
  static const std::string& wwwHost();
  // The main host, then the www host.
  static const std::vector<std::string>& mainHosts();
  // Main, www, the identity provider's account host, the sign-in provider's auth domain.
  static const std::vector<std::string>& frameHosts();

  // `host` in any case is one of the two main hosts; nothing else is (no other subdomain).
  static bool isMainHost(std::string_view host);
  // https, a main host, and no port or port 443. No URL, or one that does not parse, is not trusted.
  static bool isTrustedPage(const std::optional<std::string>& url);
  // An absolute URL. Read leniently, as browsers do: escapes in the path, query and fragment that
  // are not UTF-8, or not escapes at all, are kept as they came and do not make it unreadable.
  static bool isAbsoluteUrl(const std::string& text);

  // The main host's app sign-in page with the query state, code_challenge, code_challenge_method=S256
  // and port, in that order.
  static std::string signInPage(std::string_view challenge, int port, std::string_view state);
  // What a sign-in code must match in full: 43 characters of the Base64url alphabet.
  static const std::regex& signInCodePattern();
};

}  // namespace tilvesen
