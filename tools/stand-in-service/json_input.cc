/*
 * Turns text into a JSON value in two passes: a scan of bracket depth, then the real parse, so
 * overly deep text never becomes a value.
 */
#include "json_input.h"

namespace tilvesen::stand_in {
namespace {

// With maxDepth 2, "[[1]]" passes and "[[[" fails at the third bracket. Brackets inside strings do
// not count, and mismatched ones are left to the parser.
bool WithinDepth(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        // Skips the next character, so an escaped quote does not end the string.
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) {
        return false;
      }
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

}  // namespace

std::optional<nlohmann::json> ParseJsonInput(std::string_view text, int maxDepth) {
  if (!WithinDepth(text, maxDepth)) {
    return std::nullopt;
  }
  // The final false turns exceptions off; bad input yields a discarded value instead.
  nlohmann::json value = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (value.is_discarded()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace tilvesen::stand_in
