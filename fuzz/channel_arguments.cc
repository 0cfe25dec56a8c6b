// A web view command as it arrives on the channel, read the way the web view host reads it:
// strings come out valid UTF-8 or empty, lists keep exactly their string items, colours are opaque.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/standard_codec.h"
#include "fuzz_check.h"
#include "host/channel_arguments.h"

namespace {

using tilvesen::engine::EncodableList;
using tilvesen::engine::EncodableMap;
using tilvesen::engine::EncodableValue;
using tilvesen::engine::StandardMethodCodec;
namespace host = tilvesen::host;

// The decoded value before the host's readers interpret it, or null for a missing key. The pointer
// leads into the map and lives no longer than its entry.
const EncodableValue* Raw(const EncodableMap& map, const std::string& key) {
  const auto it = map.find(EncodableValue(key));
  return it == map.end() ? nullptr : &it->second;
}

// A missing key, a value of another type and broken UTF-8 must all give the same empty string.
void CheckString(const EncodableMap& map, const std::string& key) {
  const std::string text = host::ReadString(map, key);
  FUZZ_CHECK(host::IsValidUtf8(text));
  const auto* raw = Raw(map, key);
  const auto* rawText = raw != nullptr ? raw->GetIf<std::string>() : nullptr;
  if (rawText != nullptr && host::IsValidUtf8(*rawText)) {
    FUZZ_CHECK(text == *rawText);
  } else {
    FUZZ_CHECK(text.empty());
  }
}

void CheckList(const EncodableMap& map, const std::string& key) {
  const auto items = host::ReadStringList(map, key);
  const auto* raw = Raw(map, key);
  const auto* list = raw != nullptr ? raw->GetIf<EncodableList>() : nullptr;
  size_t strings = 0;
  if (list != nullptr) {
    for (const auto& item : *list) {
      if (const auto* text = item.GetIf<std::string>()) {
        // Checked before indexing. A string with broken UTF-8 keeps its place as an empty one,
        // while other types leave no gap: "a", 5 and a broken string must read as "a" and "".
        FUZZ_CHECK(strings < items.size());
        FUZZ_CHECK(items[strings] == (host::IsValidUtf8(*text) ? *text : std::string()));
        ++strings;
      }
    }
  }
  // Rules out surplus items, and demands an empty result when the key is missing or holds no list.
  FUZZ_CHECK(items.size() == strings);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto call = StandardMethodCodec::DecodeMethodCall(data, size);
  if (!call) {
    return 0;
  }
  const EncodableMap& map = host::ArgumentMap(call->arguments);
  // Arguments of another type must read as an empty map, so the checks below then expect each
  // reader's fallback.
  FUZZ_CHECK(call->arguments.GetIf<EncodableMap>() != nullptr || map.empty());

  for (const char* key : {"url", "script", "json", "userAgentSuffix"}) {
    CheckString(map, key);
  }
  for (const char* key : {"scripts", "mainHosts", "frameHosts"}) {
    CheckList(map, key);
  }
  for (const char* key : {"covered", "dark"}) {
    const auto* raw = Raw(map, key);
    const auto* flag = raw != nullptr ? raw->GetIf<bool>() : nullptr;
    FUZZ_CHECK(host::ReadBool(map, key) == (flag != nullptr && *flag));
  }
  const int64_t background = host::ReadInteger(map, "background");
  const auto* raw = Raw(map, "background");
  // A missing key and a value that is no integer both read as -1, for which the next check expects
  // a blue of 255.
  FUZZ_CHECK(background == (raw != nullptr ? raw->AsInteger().value_or(-1) : -1));
  const auto color = host::ColorFromArgb(background);
  // Blue is the integer's lowest byte; alpha must be 255 whatever the higher bits say.
  FUZZ_CHECK(color.a == 255 && color.b == static_cast<uint8_t>(background));

  // The input's first four bytes serve again as a number, highest byte first: 7, 4, 108, 111 make
  // 0x07046C6F. The text must be "0x" with eight hex digits that parse back to it.
  if (size >= 4) {
    uint32_t code = 0;
    for (int i = 0; i < 4; ++i) {
      code = (code << 8) | data[i];
    }
    const std::string text = host::FormatResultCode(code);
    FUZZ_CHECK(text.size() == 10 && text.compare(0, 2, "0x") == 0);
    FUZZ_CHECK(std::stoul(text.substr(2), nullptr, 16) == code);
  }
  return 0;
}
