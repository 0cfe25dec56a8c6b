/*
 * Pins down how the user agent suffix is built and cleaned, and how a system version is picked out
 * of os-release text. Table rows feed single-assertion parameterised tests, while the plain tests
 * compare whole suffix strings. The suffix tests rest on the cleaning rules: values are expected
 * to be cleaned before they are placed between the suffix's own parentheses and semicolons.
 */
#include "src/web_surface/user_agent.h"

#include <gtest/gtest.h>

#include <string>

namespace tilvesen {
namespace {

struct CleanCase {
  const char* name;
  std::string text;
  std::string cleaned;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CleanCase. A failing row then prints its name instead of its raw bytes.
void PrintTo(const CleanCase& c, std::ostream* os) { *os << c.name; }

class CleanTest : public ::testing::TestWithParam<CleanCase> {};

TEST_P(CleanTest, ReplacesSeparatorsAndFoldsWhiteSpace) { EXPECT_EQ(UserAgent::clean(GetParam().text), GetParam().cleaned); }

// Separators become '_' first and white space folds afterwards: "(beta;  rc)   x" turns into
// "_beta_ rc_ x". A line break counts as a separator, so "45\n" keeps a trailing mark, whereas
// outer spaces and tabs are trimmed. The literal "1\xff" "2" is split because a hex escape would
// otherwise swallow the 2.
INSTANTIATE_TEST_SUITE_P(
    Texts, CleanTest,
    ::testing::Values(CleanCase{"Plain", "6.3.0", "6.3.0"},
                      CleanCase{"ParenthesesSemicolonsAndSpaces", "1.2 (beta;  rc)   x", "1.2 _beta_ rc_ x"},
                      CleanCase{"LineBreakInABuildNumber", "45\n", "45_"}, CleanCase{"CarriageReturn", "4\r5", "4_5"},
                      CleanCase{"TrimmedAndTabsFolded", " \t 12\t\tbookworm  ", "12 bookworm"},
                      CleanCase{"UnicodeSpaceFolded", "12\u00a0\u2003x", "12 x"},
                      CleanCase{"SpaceAroundAReplacedBreak", "a \n b", "a _ b"},
                      CleanCase{"InvalidUtf8Repaired", std::string("1\xff" "2"), "1\ufffd2"},
                      CleanCase{"Empty", "", ""}, CleanCase{"OnlySpaces", "   ", ""}));

TEST(UserAgentTest, SuffixListsPlatformVersionBuildAndSystem) {
  EXPECT_EQ(UserAgent::suffixFor(PackageInfo{"1.2.3", "45"}, "12"),
            "TilvesenApp/1.2.3 (platform=linux; app_version=1.2.3; app_build=45; os_version=12)");
}

TEST(UserAgentTest, SuffixCleansEveryValueAndKeepsAnEmptySystemVersion) {
  EXPECT_EQ(UserAgent::suffixFor(PackageInfo{"1.2 (x)", "4;5\n"}, ""),
            "TilvesenApp/1.2 _x_ (platform=linux; app_version=1.2 _x_; app_build=4_5_; os_version=)");
}

TEST(UserAgentTest, ApplicationSuffixIsTheBuildsOwnAndStaysTheSame) {
  const std::string& first = UserAgent::applicationSuffix();
  // The literals must match the version and build compiled into the app, so they change with each
  // new version.
  EXPECT_EQ(first, UserAgent::suffixFor(PackageInfo{"6.3.0", "63000"}, UserAgent::osVersion()));
  // Compares addresses, not text: repeated calls have to return the same string object.
  EXPECT_EQ(&UserAgent::applicationSuffix(), &first);
}

struct OsReleaseCase {
  const char* name;
  const char* text;
  const char* version;
};

void PrintTo(const OsReleaseCase& c, std::ostream* os) { *os << c.name; }

class OsReleaseTest : public ::testing::TestWithParam<OsReleaseCase> {};

TEST_P(OsReleaseTest, VersionIdElseVersionElseEmpty) {
  EXPECT_EQ(UserAgent::osVersionFrom(GetParam().text), GetParam().version);
}

// A key has to match whole from the start of its line, so MY_VERSION_ID, VERSION_IDX and a
// commented VERSION_ID give nothing. An empty VERSION_ID counts as absent and lets VERSION="9"
// win.
INSTANTIATE_TEST_SUITE_P(
    Files, OsReleaseTest,
    ::testing::Values(
        OsReleaseCase{"Debian", "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n"
                                "VERSION_ID=\"12\"\nVERSION=\"12 (bookworm)\"\nID=debian\n",
                      "12"},
        OsReleaseCase{"UnquotedAndSingleQuoted", "VERSION_ID=24.04\n", "24.04"},
        OsReleaseCase{"SingleQuoted", "VERSION_ID='2024.1'\n", "2024.1"},
        OsReleaseCase{"OnlyVersion", "NAME=Arch\nVERSION=\"rolling (x)\"\n", "rolling (x)"},
        OsReleaseCase{"EmptyVersionIdFallsBack", "VERSION_ID=\"\"\nVERSION=\"9\"\n", "9"},
        OsReleaseCase{"EscapedQuote", "VERSION_ID=\"1\\\"2\"\n", "1\"2"},
        OsReleaseCase{"CommentsAndOtherKeysIgnored", "# VERSION_ID=7\nMY_VERSION_ID=8\nVERSION_IDX=9\n", ""},
        OsReleaseCase{"NeitherKey", "ID=gentoo\n", ""}, OsReleaseCase{"Empty", "", ""}));

}  // namespace
}  // namespace tilvesen
