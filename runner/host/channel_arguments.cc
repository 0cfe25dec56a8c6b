#include "host/channel_arguments.h"

#include <cstdio>

namespace tilvesen::host {
namespace {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

const EncodableValue* Find(const EncodableMap& map, const std::string& key) {
  const auto it = map.find(EncodableValue(key));
  return it == map.end() ? nullptr : &it->second;
}

// Length of the well-formed UTF-8 sequence starting at `i`, or 0.
std::size_t SequenceLength(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t length = 0;
  uint32_t min = 0;
  if (lead < 0x80) {
    return 1;
  }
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
    return 0;
  }
  if (i + length > text.size()) {
    return 0;
  }
  uint32_t code = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) {
      return 0;
    }
    code = (code << 6) | (next & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return 0;
  }
  return length;
}

}  // namespace

const EncodableMap& ArgumentMap(const EncodableValue& arguments) {
  static const EncodableMap kEmpty;
  const auto* map = arguments.GetIf<EncodableMap>();
  return map != nullptr ? *map : kEmpty;
}

std::string ReadString(const EncodableMap& map, const std::string& key) {
  const auto* value = Find(map, key);
  const auto* text = value != nullptr ? value->GetIf<std::string>() : nullptr;
  if (text == nullptr || !IsValidUtf8(*text)) {
    return {};
  }
  return *text;
}

bool ReadBool(const EncodableMap& map, const std::string& key) {
  const auto* value = Find(map, key);
  const auto* flag = value != nullptr ? value->GetIf<bool>() : nullptr;
  return flag != nullptr && *flag;
}

int64_t ReadInteger(const EncodableMap& map, const std::string& key) {
  const auto* value = Find(map, key);
  if (value == nullptr) {
    return -1;
  }
  return value->AsInteger().value_or(-1);
}

std::vector<std::string> ReadStringList(const EncodableMap& map, const std::string& key) {
  std::vector<std::string> items;
  const auto* value = Find(map, key);
  const auto* list = value != nullptr ? value->GetIf<EncodableList>() : nullptr;
  if (list == nullptr) {
    return items;
  }
  for (const auto& item : *list) {
    const auto* text = item.GetIf<std::string>();
    if (text == nullptr) {
      continue;
    }
    items.push_back(IsValidUtf8(*text) ? *text : std::string());
  }
  return items;
}

bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t length = SequenceLength(text, i);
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
    const std::size_t length = SequenceLength(text, i);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      i += 1;
      continue;
    }
    out.append(text.substr(i, length));
    i += length;
  }
  return out;
}

browser::Color ColorFromArgb(int64_t argb) {
  return browser::Color{255, static_cast<uint8_t>((argb >> 16) & 0xFF),
                        static_cast<uint8_t>((argb >> 8) & 0xFF), static_cast<uint8_t>(argb & 0xFF)};
}

std::string FormatResultCode(browser::ResultCode code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
  return text;
}

}  // namespace tilvesen::host
