/*
 * Checks the URL rules from the bottom up: splitting an address into scheme, host and port, then
 * the verdicts for main pages and frames that rest on such parts. The verdict tables come from the
 * shared case header and are run here directly against the functions. The remaining tests cover
 * the helpers for host sets, ASCII lower-casing and counting UTF-16 units. No test depends on
 * another.
 */
#include "host/url_rules.h"

#include "unit/runner/host/url_rules_cases.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace tilvesen::host {
namespace {

// An address and the parts expected from it. A part that is absent is an empty string, or -1 for
// the port; an address with no scheme has all three absent.
struct ParseCase {
  std::string url;
  std::string scheme;
  std::string host;
  int32_t port;
};

class ParseUrlTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseUrlTest, SplitsSchemeHostAndPort) {
  const ParseCase& c = GetParam();
  const ParsedUrl parsed = ParseUrl(c.url);
  EXPECT_EQ(parsed.scheme, c.scheme) << c.url;
  EXPECT_EQ(parsed.host, c.host) << c.url;
  EXPECT_EQ(parsed.port, c.port) << c.url;
}

// The port is read like a C integer: leading blanks and a sign are accepted, reading stops at the
// first other character (44x3 gives 44), no digits give 0, and numbers out of range are clamped to
// the int32_t limits instead of wrapping. The host starts after the last "@" before the path,
// query or fragment, so an "@" further on changes nothing. An IPv6 host keeps its brackets, and a
// port counts only directly after the closing one.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseUrlTest,
    testing::Values(
        ParseCase{"", "", "", -1},
        ParseCase{":foo", "", "", -1},
        ParseCase{"no-colon-at-all", "", "", -1},
        ParseCase{"HTTPS://M.Example/Path", "https", "m.example", -1},
        ParseCase{"https://m.example:443/", "https", "m.example", 443},
        ParseCase{"https://m.example:/", "https", "m.example", -1},
        ParseCase{"https://m.example:", "https", "m.example", -1},
        ParseCase{"https://m.example:8443/", "https", "m.example", 8443},
        ParseCase{"https://m.example:+443/", "https", "m.example", 443},
        ParseCase{"https://m.example:-1/", "https", "m.example", -1},
        ParseCase{"https://m.example: 443/", "https", "m.example", 443},
        ParseCase{"https://m.example:\t\n443/", "https", "m.example", 443},
        ParseCase{"https://m.example:x/", "https", "m.example", 0},
        ParseCase{"https://m.example:+/", "https", "m.example", 0},
        ParseCase{"https://m.example:44x3/", "https", "m.example", 44},
        ParseCase{"https://m.example:99999999999999999999/", "https", "m.example",
                  std::numeric_limits<int32_t>::max()},
        ParseCase{"https://m.example:-99999999999999999999/", "https", "m.example",
                  std::numeric_limits<int32_t>::min()},
        ParseCase{"https://m.example:2147483648/", "https", "m.example",
                  std::numeric_limits<int32_t>::max()},
        ParseCase{"https://m.example:-2147483648/", "https", "m.example",
                  std::numeric_limits<int32_t>::min()},
        ParseCase{"https://m.example:2147483647/", "https", "m.example",
                  std::numeric_limits<int32_t>::max()},
        ParseCase{"https://name@m.example/", "https", "m.example", -1},
        ParseCase{"https://m.example@o.example/", "https", "o.example", -1},
        ParseCase{"https://a@b@o.example:1/", "https", "o.example", 1},
        ParseCase{"https://o.example/x@m.example", "https", "o.example", -1},
        ParseCase{"https://o.example?q=@m.example", "https", "o.example", -1},
        ParseCase{"https://o.example#@m.example", "https", "o.example", -1},
        ParseCase{"https://[::1]:443/", "https", "[::1]", 443},
        ParseCase{"https://[::1]/", "https", "[::1]", -1},
        ParseCase{"https://[::1/", "https", "[::1", -1},
        ParseCase{"https://[::1]x:5/", "https", "[::1]", -1},
        ParseCase{"https:m.example", "https", "", -1},
        ParseCase{"https:/m.example", "https", "", -1},
        ParseCase{"https://", "https", "", -1},
        ParseCase{"https:///path", "https", "", -1},
        ParseCase{"https://m.example\\@o.example/", "https", "o.example", -1},
        ParseCase{"mailto:name@m.example", "mailto", "", -1},
        ParseCase{"about:blank", "about", "", -1},
        ParseCase{"https://\xC3\x9C.example/", "https", "\xC3\x9C.example", -1}));

using cases::ClassifyCase;
using cases::FrameCase;
using cases::kFrames;
using cases::kMain;

class ClassifyMainUrlTest : public testing::TestWithParam<ClassifyCase> {};

// The host list is fixed to kMain, so changing that set in the shared header changes what these
// rows mean.
TEST_P(ClassifyMainUrlTest, GivesTheVerdict) {
  const ClassifyCase& c = GetParam();
  EXPECT_EQ(ClassifyMainUrl(c.url, kMain), c.verdict) << c.url;
}

INSTANTIATE_TEST_SUITE_P(Table, ClassifyMainUrlTest, testing::ValuesIn(cases::kMainCases));

// With no main hosts the http address is not upgraded either. The same address gives
// UpgradeToHttps with kMain, so the host is checked before an upgrade is offered.
TEST(ClassifyMainUrl, EmptyHostSetAllowsNothing) {
  EXPECT_EQ(ClassifyMainUrl("https://m.example/", HostSet{}), UrlDisposition::OpenExternally);
  EXPECT_EQ(ClassifyMainUrl("http://m.example/", HostSet{}), UrlDisposition::OpenExternally);
}

class IsAllowedFrameUrlTest : public testing::TestWithParam<FrameCase> {};

// Uses kFrames, not kMain: the two lists are separate, and being a main host does not make a host
// framable.
TEST_P(IsAllowedFrameUrlTest, GivesTheVerdict) {
  const FrameCase& c = GetParam();
  EXPECT_EQ(IsAllowedFrameUrl(c.url, kFrames), c.allowed) << c.url;
}

INSTANTIATE_TEST_SUITE_P(Table, IsAllowedFrameUrlTest, testing::ValuesIn(cases::kFrameCases));

// Five entries become four, because "A.Example" and "a.example" are equal once lower-cased.
// Blanks, a trailing dot and "*" stay as they are; nothing is trimmed or expanded.
TEST(MakeHostSet, LowerCasesAndKeepsEverythingElse) {
  const HostSet set = MakeHostSet({"A.Example", "a.example", " b.example", "c.example.", "*.d"});
  EXPECT_EQ(set, (HostSet{"a.example", " b.example", "c.example.", "*.d"}));
}

// The bytes are the UTF-8 forms of two non-ASCII capitals. Only A to Z may change; a locale-aware
// conversion could alter the other bytes and spoil the text.
TEST(AsciiLower, LeavesNonAsciiBytesAlone) {
  EXPECT_EQ(AsciiLower("\xC3\x9C-ABC-\xC4\xB0"), "\xC3\x9C-abc-\xC4\xB0");
}

struct Utf16Case {
  std::string text;
  std::size_t units;
};

class Utf16LengthTest : public testing::TestWithParam<Utf16Case> {};

TEST_P(Utf16LengthTest, CountsCodeUnits) {
  EXPECT_EQ(Utf16Length(GetParam().text), GetParam().units);
}

// Each invalid byte counts as one unit, which agrees with ToValidUtf8 putting one U+FFFD in place
// of each: E2 82 counts 2 and becomes two replacement characters. Only valid four-byte sequences
// count 2 for a single character.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf16LengthTest,
    testing::Values(Utf16Case{"", 0}, Utf16Case{"abc", 3},
                    Utf16Case{"\xC3\xBC", 1},                // U+00FC
                    Utf16Case{"\xE2\x82\xAC", 1},            // U+20AC
                    Utf16Case{"\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85", 4},  // Arabic, 4 letters
                    Utf16Case{"\xF0\x9F\x98\x80", 2},        // U+1F600, a surrogate pair
                    Utf16Case{"a\xF0\x9F\x98\x80z", 4},
                    Utf16Case{"\xFF", 1},                    // never valid
                    Utf16Case{"\xC0\xAF", 2},                // overlong
                    Utf16Case{"\xED\xA0\x80", 3},            // encoded surrogate
                    Utf16Case{"\xE2\x82", 2},                // truncated
                    Utf16Case{"\xF4\x90\x80\x80", 4}));      // above U+10FFFF

TEST(Utf16Length, MessageLimitBoundary) {
  // The page-message limit is 1,048,576 units; a two-byte letter is one unit.
  const std::string at_limit(1048576, 'x');
  EXPECT_EQ(Utf16Length(at_limit), 1048576u);
  // 524,288 characters of two units each reach exactly the same limit, though the string has
  // 2,097,152 bytes. Counting bytes would give twice the limit and counting characters half of it,
  // so only a count of units passes.
  std::string wide;
  for (int i = 0; i < 524288; ++i) {
    wide += "\xF0\x9F\x98\x80";
  }
  EXPECT_EQ(Utf16Length(wide), 1048576u);
}

}  // namespace
}  // namespace tilvesen::host
