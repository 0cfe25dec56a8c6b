#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tilvesen::host {

// The well-formed UTF-8 sequence starting at `i`: its length in bytes (0 when ill-formed:
// overlong, surrogate, beyond U+10FFFF, truncated) and its code point.
struct Utf8Sequence {
  std::size_t length = 0;
  uint32_t code = 0;
};
Utf8Sequence Utf8SequenceAt(std::string_view text, std::size_t i);

bool IsValidUtf8(std::string_view text);
// Each ill-formed byte becomes U+FFFD, as a lenient UTF-16 to UTF-8 conversion would give.
std::string ToValidUtf8(std::string_view text);
// How many UTF-16 code units the text takes; an ill-formed byte counts as one.
std::size_t Utf16Length(std::string_view utf8);

}  // namespace tilvesen::host
