/*
 * Builds the app's user agent suffix from the package information and the system's version.
 * applicationSuffix() runs the whole path once: osVersion() reads an os-release file,
 * osVersionFrom() picks the version out of its text, and suffixFor() cleans each value and joins
 * them. Cleaning comes last, so the parsing helpers may return any text the file holds.
 */
#include "src/web_surface/user_agent.h"

#include <glib.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "src/core/platform.h"

namespace tilvesen {
namespace {

// g_unichar_isspace leaves out the vertical tab and U+FEFF, so both are added here.
bool isWhiteSpace(gunichar c) { return g_unichar_isspace(c) || c == 0x0B || c == 0xFEFF; }

std::string trimmed(std::string_view text) {
  const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && isBlank(text[begin])) {
    ++begin;
  }
  while (end > begin && isBlank(text[end - 1])) {
    --end;
  }
  return std::string(text.substr(begin, end - begin));
}

// The value of a shell-style assignment as os-release writes it: quoted with " or ', or bare.
std::string unquoted(std::string_view value) {
  std::string text = trimmed(value);
  if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front()) {
    const char quote = text.front();
    std::string out;
    for (size_t i = 1; i + 1 < text.size(); ++i) {
      // Inside double quotes a backslash makes the next character literal, so "a\"b" gives a"b;
      // inside single quotes it is ordinary text. The bound keeps an escape from taking in the
      // closing quote: a backslash just before it is kept as it is.
      if (quote == '"' && text[i] == '\\' && i + 2 < text.size()) {
        out += text[++i];
      } else {
        out += text[i];
      }
    }
    return out;
  }
  return text;
}

std::optional<std::string> readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// A space is only noted when met and written once another character follows, which trims both ends
// and joins runs: "  12 (beta) " gives "12 _beta_". CR and LF are also white space, so they must
// be tested before isWhiteSpace to become "_".
std::string UserAgent::clean(std::string_view text) {
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string out;
  bool pendingSpace = false;
  for (const gchar* p = valid; *p != '\0'; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    if (c == ';' || c == '(' || c == ')' || c == '\r' || c == '\n') {
      if (pendingSpace && !out.empty()) {
        out += ' ';
      }
      pendingSpace = false;
      out += '_';
      continue;
    }
    if (isWhiteSpace(c)) {
      pendingSpace = true;
      continue;
    }
    if (pendingSpace && !out.empty()) {
      out += ' ';
    }
    pendingSpace = false;
    const gchar* next = g_utf8_next_char(p);
    out.append(p, static_cast<size_t>(next - p));
  }
  g_free(valid);
  return out;
}

// The values must be cleaned because ";", "(" and ")" delimit the list; one inside a value would
// split it or end it early.
std::string UserAgent::suffixFor(const PackageInfo& package, std::string_view osVersion) {
  const std::string version = clean(package.version);
  return std::string(kProduct) + "/" + version + " (platform=" + std::string(platform::kName) +
         "; app_version=" + version + "; app_build=" + clean(package.buildNumber) +
         "; os_version=" + clean(osVersion) + ")";
}

std::string UserAgent::osVersionFrom(std::string_view osRelease) {
  std::optional<std::string> versionId;
  std::optional<std::string> version;
  std::istringstream lines{std::string(osRelease)};
  std::string line;
  // When a key occurs more than once the last one counts. Comment lines and lines without "=" are
  // passed over.
  while (std::getline(lines, line)) {
    const std::string entry = trimmed(line);
    if (entry.empty() || entry.front() == '#') {
      continue;
    }
    const size_t equals = entry.find('=');
    if (equals == std::string::npos) {
      continue;
    }
    const std::string key = trimmed(std::string_view(entry).substr(0, equals));
    if (key == "VERSION_ID") {
      versionId = unquoted(std::string_view(entry).substr(equals + 1));
    } else if (key == "VERSION") {
      version = unquoted(std::string_view(entry).substr(equals + 1));
    }
  }
  // An empty VERSION_ID counts as missing, so VERSION is used instead.
  if (versionId && !versionId->empty()) {
    return *versionId;
  }
  return version.value_or("");
}

std::string UserAgent::osVersion() {
  try {
    // The file's own rule: /etc first, the vendor's copy when /etc has none.
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
      // The first file that opens ends the search, even if it names no version.
      if (auto text = readFile(path)) {
        return osVersionFrom(*text);
      }
    }
  } catch (...) {
  }
  return {};
}

const std::string& UserAgent::applicationSuffix() {
  // The catch stays inside the initializer: an exception leaving it would reach the caller, and
  // the next call would run the initialization again.
  static const std::string suffix = [] {
    try {
      return suffixFor(PackageInfo::current(), osVersion());
    } catch (...) {
      return std::string(kProduct);
    }
  }();
  return suffix;
}

}  // namespace tilvesen
