#pragma once

#include "pages.h"

#include <libsoup/soup.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace tilvesen::stand_in {

void Respond(SoupServerMessage* message, const Page& page);
void RespondJson(SoupServerMessage* message, int status, const nlohmann::json& body);
// The request body, when it is at most `limit` bytes.
std::optional<std::string_view> RequestBody(SoupServerMessage* message, std::size_t limit);
// The request's host name in lower case, without a port.
std::string RequestHost(SoupServerMessage* message);
nlohmann::json RequestHeaders(SoupServerMessage* message);
// A query parameter of an already decoded query table, or none.
std::optional<std::string> QueryValue(GHashTable* query, const char* key);

}  // namespace tilvesen::stand_in
