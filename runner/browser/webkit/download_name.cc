/*
 * Turns a suggested name into one usable as a single file name in a folder. DownloadNameFor first
 * decides whether the suggestion is worth using, then SafeDownloadName passes it through
 * LastComponent, Cleaned, Trimmed and Shortened in that order. NumberedDownloadName later works on
 * the finished name and splits it with the same ExtensionStart as Shortened. The functions keep no
 * state and work on bytes, taking care not to split a UTF-8 character.
 */
#include "browser/webkit/download_name.h"

#include <glib.h>

#include <array>
#include <utility>

namespace tilvesen::browser {
namespace {

constexpr std::size_t kMaxExtensionBytes = 16;

bool IsDropped(gunichar c) {
  return c < 0x20 || (c >= 0x7f && c <= 0x9f) ||                          // control characters
         c == 0x061c || c == 0x200e || c == 0x200f ||                     // direction marks
         (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069) ||  // embeddings, isolates
         c == 0xfeff;
}

// The last component of a path written with either separator; a trailing one is ignored.
std::string_view LastComponent(std::string_view name) {
  while (!name.empty() && (name.back() == '/' || name.back() == '\\')) {
    name.remove_suffix(1);
  }
  const std::size_t cut = name.find_last_of("/\\");
  return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

// Valid UTF-8 with the dropped characters left out; invalid bytes are left out too.
std::string Cleaned(std::string_view name) {
  std::string out;
  const char* p = name.data();
  const char* end = name.data() + name.size();
  while (p < end) {
    const gunichar c = g_utf8_get_char_validated(p, end - p);
    // These two values mean an invalid and an incomplete sequence. Skipping a single byte lets
    // decoding pick up again at the next valid character.
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
      ++p;
      continue;
    }
    const char* next = g_utf8_next_char(p);
    if (!IsDropped(c)) {
      out.append(p, next);
    }
    p = next;
  }
  return out;
}

// Leading dots would hide the file; trailing ones and spaces at either end only confuse.
bool IsTrimmed(char c) { return c == ' ' || c == '\t' || c == '.'; }

std::string Trimmed(std::string name) {
  std::size_t begin = 0;
  while (begin < name.size() && IsTrimmed(name[begin])) {
    ++begin;
  }
  std::size_t end = name.size();
  while (end > begin && IsTrimmed(name[end - 1])) {
    --end;
  }
  return name.substr(begin, end - begin);
}

// Where the extension starts ("." included), or the end when there is none worth keeping.
std::size_t ExtensionStart(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // The dot counts towards the limit, so at most 15 bytes may follow it. A longer tail is taken as
  // part of the name, as in "v1.final notes of the meeting".
  if (dot == std::string_view::npos || dot == 0 || name.size() - dot > kMaxExtensionBytes) {
    return name.size();
  }
  return dot;
}

// The longest prefix of `text` of at most `bytes` that ends on a character boundary.
std::string_view Prefix(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) {
    return text;
  }
  // A byte of the form 10xxxxxx continues a character, so a cut before it would split one; the cut
  // moves back to that character's first byte.
  while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xc0) == 0x80) {
    --bytes;
  }
  return text.substr(0, bytes);
}

std::string Shortened(const std::string& name) {
  if (name.size() <= kMaxDownloadNameBytes) {
    return name;
  }
  const std::size_t ext = ExtensionStart(name);
  const std::string_view extension = std::string_view(name).substr(ext);
  // The extension is at most 16 bytes, so the subtraction cannot go below 184. A 300-byte name
  // ending in ".pdf" keeps up to 196 bytes of stem and comes out at 200 or less.
  std::string stem(
      Prefix(std::string_view(name).substr(0, ext), kMaxDownloadNameBytes - extension.size()));
  // The cut may leave a space or a dot at the end of the stem, hence the second trim.
  return Trimmed(stem) + std::string(extension);
}

std::string_view ExtensionFor(std::string_view mime_type) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kKnown{{
      {"application/pdf", ".pdf"},
      {"application/zip", ".zip"},
      {"application/json", ".json"},
      {"text/plain", ".txt"},
      {"text/html", ".html"},
      {"text/csv", ".csv"},
      {"image/png", ".png"},
      {"image/jpeg", ".jpg"},
      {"image/gif", ".gif"},
      {"image/webp", ".webp"},
      {"image/svg+xml", ".svg"},
      {"audio/mpeg", ".mp3"},
      {"video/mp4", ".mp4"},
      {"text/calendar", ".ics"},
  }};
  // "text/html; charset=utf-8" is looked up as "text/html"; without a semicolon the whole string
  // is used.
  const std::string_view bare = mime_type.substr(0, mime_type.find(';'));
  for (const auto& [type, extension] : kKnown) {
    if (g_ascii_strncasecmp(bare.data(), type.data(), type.size()) == 0 &&
        bare.size() == type.size()) {
      return extension;
    }
  }
  return {};
}

}  // namespace

std::string SafeDownloadName(std::string_view suggested, std::string_view mime_type) {
  // Cleaning comes before trimming because an invisible character in front of a dot would
  // otherwise shield it. "../x/.profile" becomes ".profile", then "profile"; ".." ends up empty
  // and gets the fallback name.
  std::string name = Shortened(Trimmed(Cleaned(LastComponent(suggested))));
  if (name.empty()) {
    return "download" + std::string(ExtensionFor(mime_type));
  }
  return name;
}

std::string DownloadNameFor(std::string_view uri, std::string_view suggested,
                            std::string_view mime_type) {
  const std::string_view scheme = uri.substr(0, 5);
  const bool inline_data =
      scheme.size() == 5 && g_ascii_strncasecmp(scheme.data(), "data:", 5) == 0;
  const bool blob = scheme.size() == 5 && g_ascii_strncasecmp(scheme.data(), "blob:", 5) == 0;
  if (inline_data || blob) {
    const std::size_t slash = uri.rfind('/');
    const std::string_view tail =
        slash == std::string_view::npos ? uri.substr(5) : uri.substr(slash + 1);
    // For "data:text/plain,hello" the tail is "plain,hello", and a suggestion starting with that
    // is address text, not a name. An address ending in a slash has an empty tail, which would
    // match anything, so it is ruled out first.
    if (suggested.empty() || (!tail.empty() && suggested.substr(0, tail.size()) == tail)) {
      return SafeDownloadName("", mime_type);
    }
  }
  return SafeDownloadName(suggested, mime_type);
}

std::string NumberedDownloadName(std::string_view name, int n) {
  // Only the last extension is split off: "archive.tar.gz" with 1 gives "archive.tar (1).gz". A
  // name without one gets the number at its end.
  const std::size_t ext = ExtensionStart(name);
  return std::string(name.substr(0, ext)) + " (" + std::to_string(n) + ")" +
         std::string(name.substr(ext));
}

}  // namespace tilvesen::browser
