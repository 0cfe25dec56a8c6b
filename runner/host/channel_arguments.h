// Reading the argument map of a web view command, and the few conversions
// between channel values and browser values. Malformed input never fails: it
// reads as the documented default.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "browser/browser_types.h"
#include "engine/encodable_value.h"
#include "host/utf8.h"

namespace tilvesen::host {

// The argument itself when it is a map, else an empty map.
const engine::EncodableMap& ArgumentMap(const engine::EncodableValue& arguments);

// Absent, not a string, or not valid UTF-8: "".
std::string ReadString(const engine::EncodableMap& map, const std::string& key);
// Absent or not a bool: false.
bool ReadBool(const engine::EncodableMap& map, const std::string& key);
// A 32- or 64-bit integer unchanged; anything else: -1.
int64_t ReadInteger(const engine::EncodableMap& map, const std::string& key);
// Absent or not a list: empty. Items that are not strings are skipped; an
// item that is not valid UTF-8 reads as "".
std::vector<std::string> ReadStringList(const engine::EncodableMap& map, const std::string& key);


// ARGB as the app's colour type stores it; the alpha bits are ignored and
// the colour is always opaque (-1 is opaque white).
browser::Color ColorFromArgb(int64_t argb);

// "0x" and eight upper-case hexadecimal digits.
std::string FormatResultCode(browser::ResultCode code);

}  // namespace tilvesen::host
