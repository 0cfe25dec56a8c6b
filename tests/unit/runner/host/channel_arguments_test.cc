/*
 * Checks how loosely typed channel values become typed arguments, and how results are turned into
 * text for the app. The readers take a map and a key and do not report errors: a missing key or a
 * wrong type yields a fixed fallback, which the tables pin down for each type. Text going out is
 * repaired byte by byte, whereas invalid text coming in is dropped whole. The last test stands
 * apart and checks where the browser profile is kept.
 */
#include "host/channel_arguments.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <string>
#include <vector>

#include "host/user_data_folder.h"

namespace tilvesen::host {
namespace {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

// The byte C3 opens a two-byte UTF-8 sequence, but "(" is not a continuation byte, so the string
// is invalid even though the rest is plain ASCII.
const std::string kInvalidUtf8 = "https://tilvesen.example/\xC3(";

// Callers can go straight on to the readers after ArgumentMap, since a null, a scalar or a list
// gives a map in which each key is absent.
TEST(ChannelArgumentsTest, AnythingButAMapReadsAsAnEmptyMap) {
  const std::vector<EncodableValue> values = {
      EncodableValue(), EncodableValue(true), EncodableValue(int32_t{3}), EncodableValue("url"),
      EncodableValue(EncodableList{EncodableValue("url"), EncodableValue("x")})};
  for (const auto& value : values) {
    EXPECT_TRUE(ArgumentMap(value).empty()) << "type index " << value.index();
  }
  const EncodableMap map{{"url", "https://tilvesen.example/"}};
  EXPECT_EQ(ArgumentMap(EncodableValue(map)), map);
}

TEST(ChannelArgumentsTest, StringsReadAsTheTableSays) {
  struct Case {
    const char* name;
    EncodableMap map;
    std::string expected;
  };
  // One bad sequence empties the whole string; the valid part before it is not kept. A caller
  // therefore cannot tell a missing url from a malformed one, as both read as "".
  const std::vector<Case> cases = {
      {"a string", {{"url", "https://tilvesen.example/"}}, "https://tilvesen.example/"},
      {"non-ASCII text", {{"url", "https://tilvesen.example/ğüşıöç/مرحبا"}},
       "https://tilvesen.example/ğüşıöç/مرحبا"},
      {"absent", {}, ""},
      {"null", {{"url", EncodableValue()}}, ""},
      {"a bool", {{"url", true}}, ""},
      {"an integer", {{"url", int32_t{1}}}, ""},
      {"a list of one string", {{"url", EncodableList{"https://tilvesen.example/"}}}, ""},
      {"invalid UTF-8", {{"url", kInvalidUtf8}}, ""},
      {"a lone continuation byte", {{"url", std::string("a\x80")}}, ""},
      {"an overlong slash", {{"url", std::string("\xC0\xAF")}}, ""},
      {"an encoded surrogate", {{"url", std::string("\xED\xA0\x80")}}, ""},
      {"past U+10FFFF", {{"url", std::string("\xF4\x90\x80\x80")}}, ""},
      {"a truncated sequence", {{"url", std::string("\xE2\x82")}}, ""},
      {"another key", {{"URL", "https://tilvesen.example/"}}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadString(c.map, "url"), c.expected) << c.name;
  }
}

TEST(ChannelArgumentsTest, BoolsReadAsTheTableSays) {
  struct Case {
    const char* name;
    EncodableMap map;
    bool expected;
  };
  // Nothing is converted to a bool: the integer 1 and the text "true" both read as false, the same
  // as an absent key.
  const std::vector<Case> cases = {
      {"true", {{"dark", true}}, true},
      {"false", {{"dark", false}}, false},
      {"absent", {}, false},
      {"the integer 1", {{"dark", int32_t{1}}}, false},
      {"the text true", {{"dark", "true"}}, false},
      {"null", {{"dark", EncodableValue()}}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadBool(c.map, "dark"), c.expected) << c.name;
  }
}

TEST(ChannelArgumentsTest, IntegersOfEitherWidthAreTakenUnchanged) {
  struct Case {
    const char* name;
    EncodableMap map;
    int64_t expected;
  };
  // The number is not reinterpreted: int32 -16777216 stays negative instead of becoming
  // 0xFF000000, and int64 0xFF0A1228 stays positive. The fallback is -1, so a real -1 looks the
  // same as an absent value.
  const std::vector<Case> cases = {
      {"int32", {{"background", int32_t{0x000A1228}}}, 0x000A1228},
      {"negative int32", {{"background", int32_t{-16777216}}}, -16777216},
      {"int64 above the 32-bit range", {{"background", int64_t{0xFF0A1228}}}, 0xFF0A1228},
      {"float", {{"background", 4278915624.0}}, -1},
      {"absent", {}, -1},
      {"a string", {{"background", "0xFF0A1228"}}, -1},
      {"a bool", {{"background", true}}, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadInteger(c.map, "background"), c.expected) << c.name;
  }
}

TEST(ChannelArgumentsTest, StringListsSkipItemsThatAreNotStrings) {
  struct Case {
    const char* name;
    EncodableMap map;
    std::vector<std::string> expected;
  };
  // Items of another type vanish and shift the later ones forward, so six mixed items leave two,
  // and a nested list is not flattened. A string with invalid UTF-8 keeps its place as "", so code
  // that uses the list has to expect empty entries.
  const std::vector<Case> cases = {
      {"strings in order", {{"hosts", EncodableList{"b.example", "a.example"}}},
       {"b.example", "a.example"}},
      {"mixed items",
       {{"hosts", EncodableList{"a.example", int32_t{5}, true, EncodableValue(),
                                EncodableList{"nested.example"}, "b.example"}}},
       {"a.example", "b.example"}},
      {"an invalid UTF-8 item reads as empty", {{"hosts", EncodableList{"a.example", kInvalidUtf8}}},
       {"a.example", ""}},
      {"absent", {}, {}},
      {"a single string", {{"hosts", "a.example"}}, {}},
      {"a map", {{"hosts", EncodableMap{{"a.example", true}}}}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadStringList(c.map, "hosts"), c.expected) << c.name;
  }
}

TEST(ChannelArgumentsTest, ColoursIgnoreAlphaAndAreAlwaysOpaque) {
  struct Case {
    int64_t argb;
    browser::Color expected;
  };
  // Only the low 24 bits count. 0x7F00FF00FF has the low bytes FF, 00, FF, which give red 255,
  // green 0, blue 255. The value -1 has all bits set and gives opaque white, which is also the
  // colour for ReadInteger's fallback.
  const std::vector<Case> cases = {
      {0xFF0A1228, {255, 0x0A, 0x12, 0x28}},
      {0x000A1228, {255, 0x0A, 0x12, 0x28}},
      {0x800A1228, {255, 0x0A, 0x12, 0x28}},
      {-1, {255, 255, 255, 255}},
      {0xFF000000, {255, 0, 0, 0}},
      {0, {255, 0, 0, 0}},
      {int64_t{0x7F00FF00FF}, {255, 0xFF, 0x00, 0xFF}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ColorFromArgb(c.argb), c.expected) << std::hex << c.argb;
  }
}

TEST(ChannelArgumentsTest, ResultCodesAreWrittenWithEightUpperCaseDigits) {
  EXPECT_EQ(FormatResultCode(0x80070002), "0x80070002");
  EXPECT_EQ(FormatResultCode(0x80004005), "0x80004005");
  EXPECT_EQ(FormatResultCode(0), "0x00000000");
  EXPECT_EQ(FormatResultCode(0x8007000e), "0x8007000E");
}

TEST(ChannelArgumentsTest, TextForTheAppReplacesEachInvalidByte) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // Each invalid byte becomes its own U+FFFD (EF BF BD), so the cut-off pair E2 82 turns into two
  // of them, while the "(" after a stray C3 is kept. The literal "a\xFF" "b" is split because b is
  // a hex digit and would otherwise join the escape.
  const std::vector<Case> cases = {
      {"https://tilvesen.example/ğ", "https://tilvesen.example/ğ"},
      {"", ""},
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      {"\xC3(", "\xEF\xBF\xBD("},
      {"\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToValidUtf8(c.text), c.expected);
    EXPECT_TRUE(IsValidUtf8(ToValidUtf8(c.text)));
  }
}

TEST(UserDataFolderTest, TheProfileLivesUnderTheUsersDataAndCacheFolders) {
  const auto folders = UserDataFolder();
  // The expected path starts from GLib's own user folder, so the test follows the environment it
  // runs in. The closing nullptr ends the argument list, and g_autofree releases the string.
  g_autofree char* data = g_build_filename(g_get_user_data_dir(), "Tessaro", "Tilvesen", "WebKit", nullptr);
  g_autofree char* cache = g_build_filename(g_get_user_cache_dir(), "Tessaro", "Tilvesen", "WebKit", nullptr);
  EXPECT_EQ(folders.data, data);
  EXPECT_EQ(folders.cache, cache);
  // Both paths end in the same names, so this holds only where the user's data and cache folders
  // differ.
  EXPECT_NE(folders.data, folders.cache);
}

}  // namespace
}  // namespace tilvesen::host
