/*
 * Turns a Page or a JSON value into a libsoup reply and reads the body, host, headers and query
 * values of a request. Both kinds of reply end in Respond, so they share its header and status
 * handling. The readers keep no state, and except for RequestBody they hand back copies.
 */
#include "message_helpers.h"

namespace tilvesen::stand_in {

void Respond(SoupServerMessage* message, const Page& page) {
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
  // Page headers are set after this one and replace overwrites by name, so a page can bring its
  // own Cache-Control.
  soup_message_headers_replace(headers, "Cache-Control", "no-cache");
  for (const auto& [name, value] : page.headers) {
    soup_message_headers_replace(headers, name.c_str(), value.c_str());
  }
  soup_server_message_set_status(message, static_cast<guint>(page.status), nullptr);
  // SOUP_MEMORY_COPY gives libsoup its own copy, which lets RespondJson pass a temporary Page.
  soup_server_message_set_response(message, page.contentType.c_str(), SOUP_MEMORY_COPY, page.body.data(),
                                   page.body.size());
}

void RespondJson(SoupServerMessage* message, int status, const nlohmann::json& body) {
  // Invalid UTF-8 in a string becomes U+FFFD; the default handler would throw.
  Respond(message, Page{status, "application/json", body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), {}});
}

std::optional<std::string_view> RequestBody(SoupServerMessage* message, std::size_t limit) {
  SoupMessageBody* body = soup_server_message_get_request_body(message);
  // The length is signed, so a negative one is ruled out before the cast.
  if (body == nullptr || body->length < 0 || static_cast<std::size_t>(body->length) > limit) {
    return std::nullopt;
  }
  if (body->length == 0) {
    return std::string_view();
  }
  // The view points into the message's body and must not outlive it.
  return std::string_view(body->data, static_cast<std::size_t>(body->length));
}

std::string RequestHost(SoupServerMessage* message) {
  const char* header = soup_message_headers_get_one(soup_server_message_get_request_headers(message), "Host");
  std::string host = header != nullptr ? header : "";
  if (!host.empty() && host.front() == '[') {
    // Keeps the brackets of an IPv6 address: "[::1]:8443" gives "[::1]". Without a "]", npos + 1
    // wraps to 0 and the host becomes empty.
    host = host.substr(0, host.find(']') + 1);
  } else if (auto colon = host.find(':'); colon != std::string::npos) {
    host.resize(colon);
  }
  for (char& c : host) {
    c = g_ascii_tolower(c);
  }
  return host;
}

nlohmann::json RequestHeaders(SoupServerMessage* message) {
  nlohmann::json headers = nlohmann::json::object();
  soup_message_headers_foreach(
      soup_server_message_get_request_headers(message),
      [](const char* name, const char* value, gpointer data) {
        auto& out = *static_cast<nlohmann::json*>(data);
        gchar* lower = g_ascii_strdown(name, -1);
        std::string key(lower);
        g_free(lower);
        // Header bytes from outside may be any bytes; keep the journal valid UTF-8.
        gchar* valid = g_utf8_make_valid(value, -1);
        std::string text(valid);
        g_free(valid);
        // Names that differ only in case share a key, so values "a" and "b" become "a, b".
        if (out.contains(key)) {
          out[key] = out[key].get<std::string>() + ", " + text;
        } else {
          out[key] = text;
        }
      },
      &headers);
  return headers;
}

std::optional<std::string> QueryValue(GHashTable* query, const char* key) {
  if (query == nullptr) {
    return std::nullopt;
  }
  const auto* value = static_cast<const char*>(g_hash_table_lookup(query, key));
  if (value == nullptr) {
    return std::nullopt;
  }
  return std::string(value);
}

}  // namespace tilvesen::stand_in
