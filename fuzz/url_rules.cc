// The URL rules over the deployment's host lists. Besides never crashing, every verdict that lets a
// page in is checked against the URL's own text: an allowed URL starts with "https://", its host
// (after any user part) is a listed host, and any port reads as 443.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "host/url_rules.h"

namespace {

using tilvesen::host::AsciiLower;
using tilvesen::host::ClassifyMainUrl;
using tilvesen::host::HostSet;
using tilvesen::host::IsAllowedFrameUrl;
using tilvesen::host::MakeHostSet;
using tilvesen::host::ParseUrl;
using tilvesen::host::ReadLeadingInt;
using tilvesen::host::UrlDisposition;

const HostSet& MainHosts() {
  static const HostSet hosts =
      MakeHostSet({TILVESEN_MAIN_HOST, std::string("www.") + TILVESEN_MAIN_HOST});
  return hosts;
}

const HostSet& FrameHosts() {
  static const HostSet hosts =
      MakeHostSet({TILVESEN_MAIN_HOST, TILVESEN_ACCOUNTS_HOST, TILVESEN_AUTH_DOMAIN});
  return hosts;
}

bool HasUpper(std::string_view text) {
  for (char c : text) {
    if (c >= 'A' && c <= 'Z') {
      return true;
    }
  }
  return false;
}

// Read straight from the text: `prefix`, then an authority up to "/?#" whose part after the last
// "@" is a listed host, alone or followed by ":" and a port.
bool TextNamesListedHost(std::string_view url, std::string_view prefix, const HostSet& hosts,
                         bool port443) {
  if (AsciiLower(url.substr(0, prefix.size())) != prefix) {
    return false;
  }
  std::string_view authority = url.substr(prefix.size());
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  for (const auto& host : hosts) {
    if (AsciiLower(authority.substr(0, host.size())) != host) {
      continue;
    }
    const std::string_view rest = authority.substr(host.size());
    if (rest.empty() || rest == ":") {
      return true;
    }
    // A port is read as its leading integer; one that reads -1 ("-1", "-1:") is no port at all.
    if (rest.front() == ':' && (!port443 || ReadLeadingInt(rest.substr(1)) == 443 ||
                                ReadLeadingInt(rest.substr(1)) == -1)) {
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view url(reinterpret_cast<const char*>(data), size);

  const auto parsed = ParseUrl(url);
  FUZZ_CHECK(!HasUpper(parsed.scheme) && !HasUpper(parsed.host));
  FUZZ_CHECK(parsed.host.find_first_of("/?#@") == std::string::npos);
  FUZZ_CHECK(parsed.scheme.find(':') == std::string::npos);
  FUZZ_CHECK(parsed.host.empty() || url.find("//") != std::string_view::npos);

  const UrlDisposition main = ClassifyMainUrl(url, MainHosts());
  if (main == UrlDisposition::Allow) {
    FUZZ_CHECK(parsed.scheme == "https" && MainHosts().contains(parsed.host));
    FUZZ_CHECK(parsed.port == -1 || parsed.port == 443);
    FUZZ_CHECK(TextNamesListedHost(url, "https://", MainHosts(), true));
  }
  if (main == UrlDisposition::UpgradeToHttps) {
    FUZZ_CHECK(TextNamesListedHost(url, "http://", MainHosts(), false));
    // The upgraded URL is let in or sent out, never upgraded again.
    const std::string upgraded = "https" + std::string(url.substr(4));
    const UrlDisposition next = ClassifyMainUrl(upgraded, MainHosts());
    FUZZ_CHECK(next == UrlDisposition::Allow || next == UrlDisposition::OpenExternally);
  }
  // Upper case changes nothing: schemes and hosts compare lower-cased.
  std::string upper(url);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  FUZZ_CHECK(ClassifyMainUrl(upper, MainHosts()) == main);

  const bool frame = IsAllowedFrameUrl(url, FrameHosts());
  if (frame && url != "about:blank" && url != "about:srcdoc") {
    FUZZ_CHECK(TextNamesListedHost(url, "https://", FrameHosts(), true));
  }
  // An empty entry (what an item that is not UTF-8 reads as) matches nothing.
  static const HostSet withEmpty = [] {
    HostSet hosts = MainHosts();
    hosts.insert("");
    return hosts;
  }();
  FUZZ_CHECK(ClassifyMainUrl(url, withEmpty) == main);
  FUZZ_CHECK(IsAllowedFrameUrl(url, withEmpty) == IsAllowedFrameUrl(url, MainHosts()));

  // With the same list, a frame is allowed exactly where a main-frame page is.
  const bool sameList = IsAllowedFrameUrl(url, MainHosts());
  const bool special = url == "about:blank" || url == "about:srcdoc";
  FUZZ_CHECK(special || sameList == (main == UrlDisposition::Allow));
  return 0;
}
