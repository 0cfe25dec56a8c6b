#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tilvesen {

// The decoded value of a parameter that occurs exactly once in a URL's query (raw, without "?").
// None when it is missing, occurs more than once (a doubled parameter is ambiguous, and each reader
// could pick a different copy) or its own value is not validly encoded. Each "&"-separated pair is
// read on its own, so other pairs of odd shape do not matter.
std::optional<std::string> singleQueryParameter(std::string_view query, std::string_view name);

}  // namespace tilvesen
