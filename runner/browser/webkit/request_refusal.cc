/*
 * Packs a refused address and its frame kind into one address of a private scheme, and unpacks it
 * again; Decode reverses what Encode builds.
 */
#include "browser/webkit/request_refusal.h"

#include <glib.h>

namespace tilvesen::browser::request_refusal {
namespace {

constexpr std::string_view kMain = "main:";
constexpr std::string_view kFrame = "frame:";

}  // namespace

std::string Encode(FrameKind kind, std::string_view uri) {
  const std::string text(uri);
  // Everything but unreserved characters is escaped, so the engine keeps the address as written.
  g_autofree char* escaped = g_uri_escape_string(text.c_str(), nullptr, FALSE);
  // Encode(FrameKind::Frame, "a b") gives "tilvesen-refused:frame:a%20b".
  return std::string(kScheme) + ":" + std::string(kind == FrameKind::Main ? kMain : kFrame) +
         escaped;
}

std::optional<Refused> Decode(std::string_view address) {
  const std::string_view prefix = kScheme;
  // The prefix test comes first, so substr never starts past the end; a bare scheme yields an
  // empty piece and is turned down.
  if (!address.starts_with(prefix) || address.substr(prefix.size(), 1) != ":") {
    return std::nullopt;
  }
  address.remove_prefix(prefix.size() + 1);
  Refused refused;
  if (address.starts_with(kMain)) {
    // The kind stays at its default, Main.
    address.remove_prefix(kMain.size());
  } else if (address.starts_with(kFrame)) {
    refused.kind = FrameKind::Frame;
    address.remove_prefix(kFrame.size());
  } else {
    return std::nullopt;
  }
  const std::string escaped(address);
  g_autofree char* uri = g_uri_unescape_string(escaped.c_str(), nullptr);
  // Null comes back for a malformed escape or an escaped zero byte.
  if (uri == nullptr) {
    return std::nullopt;
  }
  refused.uri = uri;
  return refused;
}

}  // namespace tilvesen::browser::request_refusal
