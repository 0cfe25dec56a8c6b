/*
 * Pins down the binary message format and how the decoder treats bad input. Values are encoded and
 * decoded again, compared with fixed bytes, and damaged by cuts, handmade errors and random
 * changes; a failed decode shows as an empty optional. The method codec tests then cover calls and
 * replies, which are built from the same encoded values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "engine/standard_codec.h"

namespace tilvesen::engine {
namespace {

// After a failed decode the EXPECT has already marked the test, and value_or returns a default
// value so that the caller can go on without reading an empty optional.
EncodableValue RoundTrip(const EncodableValue& value) {
  auto bytes = StandardMessageCodec::Encode(value);
  auto decoded = StandardMessageCodec::Decode(bytes);
  EXPECT_TRUE(decoded.has_value());
  return decoded.value_or(EncodableValue());
}

// Mixes key types, nested values and a double, whose padding depends on its position, so the
// truncation and random tests below pass through many kinds of data.
EncodableValue Sample() {
  return EncodableMap{
      {"url", "https://tilvesen.example/"},
      {"scripts", EncodableList{"a()", "b()", 7}},
      {"background", int64_t{0xFF0A1228}},
      {"dark", true},
      {"ratio", 1.5},
      {"bytes", std::vector<uint8_t>{0, 1, 254, 255}},
      {int32_t{42}, EncodableValue()},
  };
}

TEST(StandardMessageCodec, RoundTripsEveryType) {
  // The string lengths sit on the limits of the size prefix: 253 is the largest that fits one
  // byte, 254 and 0xffff are the ends of the two-byte form, and 0x10000 is the first to need four
  // bytes. The string that is not UTF-8 must come back byte for byte.
  const std::vector<EncodableValue> values = {
      EncodableValue(),
      true,
      false,
      int32_t{0},
      std::numeric_limits<int32_t>::min(),
      std::numeric_limits<int32_t>::max(),
      int64_t{0},
      std::numeric_limits<int64_t>::min(),
      std::numeric_limits<int64_t>::max(),
      0.0,
      -2.5e300,
      std::numeric_limits<double>::infinity(),
      "",
      "Bağlantı yok — لا يوجد اتصال",
      std::string("\xff\xfe not UTF-8", 12),
      std::string(253, 'a'),
      std::string(254, 'b'),
      std::string(0xffff, 'c'),
      std::string(0x10000, 'd'),
      std::vector<uint8_t>{},
      std::vector<uint8_t>(300, 7),
      EncodableList{},
      EncodableList{1, "two", EncodableList{3.0}, EncodableMap{{"k", false}}},
      EncodableMap{},
      Sample(),
  };
  for (const auto& value : values) {
    EXPECT_EQ(RoundTrip(value), value) << "type index " << value.index();
  }
}

TEST(StandardMessageCodec, KeepsIntegerWidths) {
  auto narrow = StandardMessageCodec::Encode(int32_t{-1});
  auto wide = StandardMessageCodec::Encode(int64_t{-1});
  // One type byte plus four or eight bytes of data. The width belongs to the value: an int64 of -1
  // is not shrunk, although it would fit an int32.
  EXPECT_EQ(narrow.size(), 5u);
  EXPECT_EQ(wide.size(), 9u);
  EXPECT_NE(RoundTrip(int32_t{-1}).GetIf<int32_t>(), nullptr);
  EXPECT_NE(RoundTrip(int64_t{-1}).GetIf<int64_t>(), nullptr);
  // This is above the int32 maximum; squeezed into 32 bits it would come back as -1.
  EXPECT_EQ(RoundTrip(int64_t{0xFFFFFFFF}).AsInteger(), int64_t{0xFFFFFFFF});
}

// In the first message 13 is the map type and 1 its count; 7, 1, 'a' is the string key with its
// length; 3 is the int32 type, followed by the value with its low byte first.
TEST(StandardMessageCodec, WritesTheWireFormat) {
  // A map of one string key to an int32, then a float64 aligned to eight bytes.
  EXPECT_EQ(StandardMessageCodec::Encode(EncodableMap{{"a", int32_t{1}}}),
            (std::vector<uint8_t>{13, 1, 7, 1, 'a', 3, 1, 0, 0, 0}));
  // 12 is the list type, 1 the count and 6 the float64 type. Five zero bytes then pad from offset
  // 3 to offset 8, where the eight bytes of 1.0 begin.
  EXPECT_EQ(StandardMessageCodec::Encode(EncodableList{1.0}),
            (std::vector<uint8_t>{12, 1, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f}));
  // 300 is 0x012c, so the marker 254 is followed by 2c 01, low byte first.
  auto longString = StandardMessageCodec::Encode(std::string(300, 'x'));
  EXPECT_EQ((std::vector<uint8_t>(longString.begin(), longString.begin() + 4)),
            (std::vector<uint8_t>{7, 254, 0x2c, 0x01}));
}

TEST(StandardMessageCodec, RejectsHostileInput) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // A length or count that the remaining bytes cannot satisfy must be refused: the list case
  // claims 0x0fffffff elements with one byte following. The float64 case has its seven padding
  // bytes but one of eight data bytes. Bytes left over after a complete value, as in {0, 0}, are
  // an error too.
  const std::vector<Case> cases = {
      {"empty", {}},
      {"unknown type 5", {5, 0}},
      {"unknown type 9", {9, 0}},
      {"unknown type 14", {14, 0}},
      {"unknown type 200", {200}},
      {"truncated int32", {3, 1, 2}},
      {"truncated int64", {4, 1, 2, 3, 4, 5, 6, 7}},
      {"truncated float64", {6, 0, 0, 0, 0, 0, 0, 0, 1}},
      {"string longer than message", {7, 10, 'a', 'b'}},
      {"string length 2^32-1", {7, 255, 0xff, 0xff, 0xff, 0xff, 'a'}},
      {"byte list length 65535", {8, 254, 0xff, 0xff, 1, 2, 3}},
      {"list count beyond message", {12, 255, 0xff, 0xff, 0xff, 0x0f, 0}},
      {"map count beyond message", {13, 255, 0x00, 0x00, 0x00, 0x40, 0, 0}},
      {"truncated size prefix", {7, 254, 1}},
      {"trailing bytes", {0, 0}},
      {"map missing value", {13, 1, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(StandardMessageCodec::Decode(c.bytes).has_value()) << c.name;
  }
}

TEST(StandardMessageCodec, RejectsEveryTruncationOfAValidMessage) {
  auto bytes = StandardMessageCodec::Encode(Sample());
  // Stops before the full size, so each proper prefix is tried. The count at the front promises
  // seven entries, which no prefix holds in full.
  for (size_t n = 0; n < bytes.size(); ++n) {
    EXPECT_FALSE(StandardMessageCodec::Decode(bytes.data(), n).has_value()) << "prefix of " << n << " bytes";
  }
}

TEST(StandardMessageCodec, BoundsNesting) {
  std::vector<uint8_t> deep;
  // Builds 100000 nested lists of one element each, closed by a null. Without a depth limit, a
  // recursive decoder would run out of stack here.
  for (int i = 0; i < 100000; ++i) {
    deep.push_back(12);
    deep.push_back(1);
  }
  deep.push_back(0);
  EXPECT_FALSE(StandardMessageCodec::Decode(deep).has_value());

  // The other side of the limit: exactly kMaxNestingDepth lists around a null must still pass.
  EncodableValue nested;
  for (int i = 0; i < kMaxNestingDepth; ++i) {
    nested = EncodableList{nested};
  }
  EXPECT_EQ(RoundTrip(nested), nested);
}

TEST(StandardMessageCodec, SurvivesRandomBytes) {
  // The fixed seed gives the same damage on each run, so a failure can be repeated.
  std::mt19937 random(1234);
  auto valid = StandardMessageCodec::Encode(Sample());
  for (int round = 0; round < 20000; ++round) {
    std::vector<uint8_t> bytes = valid;
    // Flip a few bytes of a valid message so decoding goes deep before it meets the damage.
    for (int flips = 1 + round % 4; flips > 0; --flips) {
      bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
    }
    auto decoded = StandardMessageCodec::Decode(bytes);
    // Damaged bytes may still form a valid message, for instance when a letter in a string
    // changed, so success is allowed. What was decoded must then survive encoding and decoding
    // again.
    if (decoded) {
      EXPECT_TRUE(StandardMessageCodec::Decode(StandardMessageCodec::Encode(*decoded)).has_value());
    }
  }
}

TEST(StandardMethodCodec, EncodesCallsAndReplies) {
  auto call = StandardMethodCodec::EncodeMethodCall({"load", EncodableMap{{"url", "https://x/"}}});
  auto decoded = StandardMethodCodec::DecodeMethodCall(call.data(), call.size());
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->method, "load");
  EXPECT_EQ(decoded->arguments, (EncodableValue(EncodableMap{{"url", "https://x/"}})));

  auto success = StandardMethodCodec::EncodeSuccess(true);
  auto reply = StandardMethodCodec::DecodeReply(success.data(), success.size());
  EXPECT_EQ(reply.kind, MethodReply::Kind::kSuccess);
  EXPECT_EQ(reply.value, EncodableValue(true));

  auto error = StandardMethodCodec::EncodeError("E1", "", EncodableValue(3));
  reply = StandardMethodCodec::DecodeReply(error.data(), error.size());
  EXPECT_EQ(reply.kind, MethodReply::Kind::kError);
  EXPECT_EQ(reply.errorCode, "E1");
  EXPECT_EQ(reply.errorMessage, "");
  // The details of an error arrive in the same field as the result of a success, so a reader has
  // to look at kind first.
  EXPECT_EQ(reply.value, EncodableValue(3));

  // A reply without bytes means not implemented and is kept apart from the malformed replies
  // below, which count as errors.
  EXPECT_EQ(StandardMethodCodec::DecodeReply(nullptr, 0).kind, MethodReply::Kind::kNotImplemented);
}

TEST(StandardMethodCodec, RejectsMalformedCallsAndReplies) {
  const std::vector<std::vector<uint8_t>> calls = {
      {},
      {3, 1, 0, 0, 0, 0},    // the name is not a string
      {7, 4, 'l', 'o', 'a'},  // truncated name
      {7, 1, 'x'},            // no argument
      {7, 1, 'x', 0, 0},      // trailing byte
  };
  for (const auto& bytes : calls) {
    EXPECT_FALSE(StandardMethodCodec::DecodeMethodCall(bytes.data(), bytes.size()).has_value());
  }
  // The first byte tells success (0) from error (1). {2} is neither, {0} lacks its value, {0, 7,
  // 9} announces nine characters and brings none, and the last has an int32 where the error code
  // should be a string.
  const std::vector<std::vector<uint8_t>> replies = {{2}, {0}, {0, 7, 9}, {1, 3, 0, 0, 0, 0, 0, 0}};
  for (const auto& bytes : replies) {
    EXPECT_EQ(StandardMethodCodec::DecodeReply(bytes.data(), bytes.size()).kind, MethodReply::Kind::kError);
  }
}

}  // namespace
}  // namespace tilvesen::engine
