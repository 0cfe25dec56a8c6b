/*
 * Decodes UTF-8 one sequence at a time. The other functions walk the text with Utf8SequenceAt,
 * advance by the length it returns and take length 0 as one ill-formed byte; the index passed to
 * it must lie inside the text.
 */
#include "host/utf8.h"

namespace tilvesen::host {

Utf8Sequence Utf8SequenceAt(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x80) {
    return {1, lead};
  }
  std::size_t length = 0;
  uint32_t min = 0;
  // 0xC0 and 0xC1 could only start overlong forms.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    min = 0x10000;
  } else {
    return {};
  }
  if (i + length > text.size()) {
    return {};
  }
  // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
  // C3 A9 gives 3, then 0xE9.
  uint32_t code = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) {
      return {};
    }
    code = (code << 6) | (next & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return {};
  }
  return {length, code};
}

bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t length = Utf8SequenceAt(text, i).length;
    if (length == 0) {
      return false;
    }
    i += length;
  }
  return true;
}

std::string ToValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t length = Utf8SequenceAt(text, i).length;
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      // Only one byte is skipped, so a truncated E2 82 becomes two replacement characters.
      i += 1;
      continue;
    }
    out.append(text.substr(i, length));
    i += length;
  }
  return out;
}

std::size_t Utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const Utf8Sequence sequence = Utf8SequenceAt(utf8, i);
    if (sequence.length == 0) {
      units += 1;
      i += 1;
      continue;
    }
    // Code points from 0x10000 up need a surrogate pair.
    units += sequence.code >= 0x10000 ? 2 : 1;
    i += sequence.length;
  }
  return units;
}

}  // namespace tilvesen::host
