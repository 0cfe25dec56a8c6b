#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tilvesen {

// The decoded value of a parameter that occurs exactly once in a URL's query (raw, without "?").
// None when it is missing, occurs more than once, or the query is not validly encoded: a doubled
// parameter is ambiguous, and each reader could pick a different copy.
std::optional<std::string> singleQueryParameter(std::string_view query, std::string_view name);

}  // namespace tilvesen
