// The URL rules of the web view host: a small parser and the verdicts on
// main-frame and frame URLs. Pure functions of a URL and a host set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "host/utf8.h"
#include <vector>

namespace tilvesen::host {

struct ParsedUrl {
  std::string scheme;  // lower case; empty when the URL has none
  std::string host;    // lower case; brackets kept for IPv6 literals
  int32_t port = -1;   // -1 when absent
};

enum class UrlDisposition : int {
  Allow = 0,
  UpgradeToHttps = 1,
  OpenExternally = 2,
  Block = 3,
};

// Ordered, duplicate-free, lower-case host names.
using HostSet = std::set<std::string>;

// Lower-cases ASCII letters only; every other byte stays as it is.
std::string AsciiLower(std::string_view text);

// Each entry lower-cased and nothing else changed (no trimming, no
// trailing-dot removal, no wildcards).
HostSet MakeHostSet(const std::vector<std::string>& hosts);

// Reads a decimal integer the way the C runtime's _wtoi does: leading white
// space, one optional sign, digits up to the first non-digit; no digits
// gives 0. Values beyond the 32-bit range saturate instead of overflowing.
int32_t ReadLeadingInt(std::string_view text);

ParsedUrl ParseUrl(std::string_view url);
UrlDisposition ClassifyMainUrl(std::string_view url, const HostSet& main_hosts);
bool IsAllowedFrameUrl(std::string_view url, const HostSet& frame_hosts);

}  // namespace tilvesen::host
