#include "src/sign_in/query_parameter.h"

#include <glib.h>

#include <memory>

namespace tilvesen {
namespace {

struct GFreeDeleter {
  void operator()(char* text) const { g_free(text); }
};

// The %-decoded text, or none when an escape is malformed or stands for a NUL.
std::optional<std::string> decoded(std::string_view text) {
  const std::string raw(text);
  std::unique_ptr<char, GFreeDeleter> out(g_uri_unescape_segment(raw.c_str(), raw.c_str() + raw.size(), nullptr));
  if (out == nullptr) {
    return std::nullopt;
  }
  return std::string(out.get());
}

}  // namespace

std::optional<std::string> singleQueryParameter(std::string_view query, std::string_view name) {
  // Each pair is read on its own: another pair that is odd (no "=", a bad escape) does not spoil
  // the one asked for.
  std::optional<std::string> found;
  bool seen = false;
  size_t start = 0;
  while (start <= query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string_view::npos) {
      end = query.size();
    }
    const std::string_view pair = query.substr(start, end - start);
    start = end + 1;
    const size_t equals = pair.find('=');
    const std::optional<std::string> key = decoded(pair.substr(0, equals));
    if (!key || *key != name) {
      continue;
    }
    if (seen) {
      return std::nullopt;
    }
    seen = true;
    // A pair without "=" names the parameter with no value; a value that does not decode is no value.
    found = equals == std::string_view::npos ? std::optional<std::string>("") : decoded(pair.substr(equals + 1));
  }
  return found;
}

}  // namespace tilvesen
