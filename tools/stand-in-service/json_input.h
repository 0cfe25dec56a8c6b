#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace tilvesen::stand_in {

// Parses outside JSON without throwing; refuses nesting deeper than `maxDepth` so that
// nothing later recurses without bound.
std::optional<nlohmann::json> ParseJsonInput(std::string_view text, int maxDepth = 32);

}  // namespace tilvesen::stand_in
