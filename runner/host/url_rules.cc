/*
 * Splits a URL into scheme, host and port and judges it against sets of lower-case host names.
 * Both verdict functions go through ParseUrl, which lower-cases scheme and host, so a set built by
 * MakeHostSet can be searched by exact match. Nothing here keeps state, and a URL that cannot be
 * split leaves fields empty, which leads to a refusal.
 */
#include "host/url_rules.h"

#include <limits>

namespace tilvesen::host {
namespace {

// Spelled out instead of calling isspace, which depends on the locale and is undefined for
// negative char values.
bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

HostSet MakeHostSet(const std::vector<std::string>& hosts) {
  HostSet set;
  for (const auto& host : hosts) {
    set.insert(AsciiLower(host));
  }
  return set;
}

// For example, " -12px" gives -12 and "px" gives 0.
int32_t ReadLeadingInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Accumulate in 64 bits and stop growing once past the 32-bit range.
  constexpr int64_t kLimit = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
  int64_t value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    // The largest value still multiplied is 2147483648, which stays far inside 64 bits.
    // "99999999999" stops at 9999999999 and is then clamped to 2147483647.
    if (value <= kLimit) {
      value = value * 10 + (text[i] - '0');
    }
  }
  if (negative) {
    value = -value;
  }
  if (value > std::numeric_limits<int32_t>::max()) {
    return std::numeric_limits<int32_t>::max();
  }
  if (value < std::numeric_limits<int32_t>::min()) {
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(value);
}

ParsedUrl ParseUrl(std::string_view url) {
  ParsedUrl parsed;
  if (url.empty()) {
    return parsed;
  }
  const std::size_t colon = url.find(':');
  // Without a colon, or with nothing before it, there is no scheme and all fields keep their
  // defaults.
  if (colon == std::string_view::npos || colon == 0) {
    return parsed;
  }
  parsed.scheme = AsciiLower(url.substr(0, colon));
  if (url.substr(colon + 1, 2) != "//") {
    return parsed;
  }
  const std::size_t start = colon + 3;
  std::size_t end = url.find_first_of("/?#", start);
  if (end == std::string_view::npos) {
    end = url.size();
  }
  std::string_view authority = url.substr(start, end - start);
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  std::size_t host_end = authority.size();
  // An IPv6 literal has colons of its own, so the port is looked for only after the bracket:
  // "[::1]:8080" gives host "[::1]" and port 8080.
  if (!authority.empty() && authority.front() == '[') {
    if (const std::size_t bracket = authority.find(']'); bracket != std::string_view::npos) {
      host_end = bracket + 1;
    }
  } else if (const std::size_t port_colon = authority.find(':');
             port_colon != std::string_view::npos) {
    host_end = port_colon;
  }
  parsed.host = AsciiLower(authority.substr(0, host_end));
  // Needs the colon and at least one character after it; "example.org:" keeps port -1.
  if (authority.size() - host_end >= 2 && authority[host_end] == ':') {
    parsed.port = ReadLeadingInt(authority.substr(host_end + 1));
  }
  return parsed;
}

UrlDisposition ClassifyMainUrl(std::string_view url, const HostSet& main_hosts) {
  const ParsedUrl parsed = ParseUrl(url);
  // An empty entry in the list must not match a URL without a host ("https:x" has none).
  const bool main_host = !parsed.host.empty() && main_hosts.contains(parsed.host);
  // -1 means that no port was given, which for https is 443.
  if (parsed.scheme == "https" && main_host && (parsed.port == -1 || parsed.port == 443)) {
    return UrlDisposition::Allow;
  }
  if (parsed.scheme == "http" && main_host) {
    return UrlDisposition::UpgradeToHttps;
  }
  // What is left of the web URLs goes outside: other hosts, and a main host on another https port
  // such as 8443. Without a host there is nothing to open.
  if (parsed.scheme == "https" || parsed.scheme == "http") {
    return parsed.host.empty() ? UrlDisposition::Block : UrlDisposition::OpenExternally;
  }
  if (parsed.scheme == "mailto" || parsed.scheme == "tel" || parsed.scheme == "sms") {
    return UrlDisposition::OpenExternally;
  }
  return UrlDisposition::Block;
}

bool IsAllowedFrameUrl(std::string_view url, const HostSet& frame_hosts) {
  // These two have no host to look up, so they are matched as whole strings; "about:blank#x" does
  // not match and fails the https test below.
  if (url == "about:blank" || url == "about:srcdoc") {
    return true;
  }
  const ParsedUrl parsed = ParseUrl(url);
  return parsed.scheme == "https" && !parsed.host.empty() && frame_hosts.contains(parsed.host) &&
         (parsed.port == -1 || parsed.port == 443);
}

}  // namespace tilvesen::host
