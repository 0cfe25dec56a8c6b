/*
 * Looks up named arguments in a channel call's map and converts channel values to plain C++ ones.
 * ArgumentMap picks the map out of a call, and the Read functions go through Find, testing
 * presence and type in one chain so that a missing key and a wrong type take the same path to a
 * default.
 */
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

}  // namespace

const EncodableMap& ArgumentMap(const EncodableValue& arguments) {
  // The result is a reference, so the fallback has to outlive the call; a map that was found lives
  // only as long as the arguments.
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
  // A stored -1 cannot be told from a missing value.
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

browser::Color ColorFromArgb(int64_t argb) {
  // For example, 0x80336699 gives 255, 0x33, 0x66, 0x99.
  return browser::Color{255, static_cast<uint8_t>((argb >> 16) & 0xFF),
                        static_cast<uint8_t>((argb >> 8) & 0xFF), static_cast<uint8_t>(argb & 0xFF)};
}

std::string FormatResultCode(browser::ResultCode code) {
  char text[16];
  // Ten characters and the terminator fit in the buffer.
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
  return text;
}

}  // namespace tilvesen::host
