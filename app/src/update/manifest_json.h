#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace tilvesen {

// The manifest's top-level object, or none for text that is not JSON or not an object.
inline std::optional<nlohmann::json> readManifestObject(std::string_view text) noexcept {
  try {
    nlohmann::json value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!value.is_object()) {
      return std::nullopt;
    }
    return value;
  } catch (...) {
    return std::nullopt;
  }
}

// The text of `key` in `object`, or none when it is absent or not a text.
inline std::optional<std::string> manifestText(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) {
    return std::nullopt;
  }
  return found->get<std::string>();
}

}  // namespace tilvesen
