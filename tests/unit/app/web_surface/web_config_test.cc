/*
 * Fixes the rules that decide which hosts and pages count as the app's own, how the sign-in
 * address is composed, and which sign-in codes match. The host lists come first, and the host and
 * page tables then probe the edges of those rules with near misses. Reading an address as absolute
 * is tested apart from judging its host, so a foreign address can pass the one check and fail the
 * other. Expected values are written out for the default build.
 */
#include "src/web_surface/web_config.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>

namespace tilvesen {
namespace {

// The build's defaults; the deployment values are compiled in.
constexpr char kMain[] = "tilvesen.example";

// Vectors compare element by element, so the order of the hosts is checked too. The frame list
// repeats the main hosts and adds two more; accounts.example is in it and is still no main host,
// as the table below confirms.
TEST(WebConfigTest, HomeAndHostLists) {
  EXPECT_EQ(WebConfig::home(), "https://tilvesen.example/");
  EXPECT_EQ(WebConfig::mainHosts(), (std::vector<std::string>{kMain, "www.tilvesen.example"}));
  EXPECT_EQ(WebConfig::frameHosts(), (std::vector<std::string>{kMain, "www.tilvesen.example", "accounts.example",
                                                               "auth.tilvesen.example"}));
}

struct HostCase {
  const char* host;
  bool main;
};

void PrintTo(const HostCase& c, std::ostream* os) { *os << '"' << c.host << '"'; }

class MainHostTest : public ::testing::TestWithParam<HostCase> {};

TEST_P(MainHostTest, OnlyTheTwoMainHostsInAnyCase) {
  EXPECT_EQ(WebConfig::isMainHost(GetParam().host), GetParam().main) << GetParam().host;
}

// The whole host is compared, with case ignored. "eviltilvesen.example" merely ends with the main
// host and "tilvesen.example.evil" merely starts with it, so both are refused, as is the form with
// a trailing dot.
INSTANTIATE_TEST_SUITE_P(Hosts, MainHostTest,
                         ::testing::Values(HostCase{"tilvesen.example", true}, HostCase{"WWW.Tilvesen.EXAMPLE", true},
                                           HostCase{"api.tilvesen.example", false},
                                           HostCase{"eviltilvesen.example", false},
                                           HostCase{"tilvesen.example.", false},
                                           HostCase{"tilvesen.example.evil", false}, HostCase{"", false},
                                           HostCase{"accounts.example", false}));

struct PageCase {
  // An absent address and an empty one are separate inputs; the table expects false for both.
  std::optional<std::string> url;
  bool trusted;
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.url.value_or("(none)"); }

class TrustedPageTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(TrustedPageTest, HttpsOnAMainHostOnTheDefaultPort) {
  EXPECT_EQ(WebConfig::isTrustedPage(GetParam().url), GetParam().trusted);
}

INSTANTIATE_TEST_SUITE_P(
    Urls, TrustedPageTest,
    ::testing::Values(PageCase{"https://tilvesen.example/", true}, PageCase{"https://tilvesen.example:443/", true},
                      PageCase{"https://tilvesen.example:8443/", false},
                      PageCase{"https://WWW.TILVESEN.EXAMPLE/ders?x=1#a", true},
                      PageCase{"HTTPS://tilvesen.example/", true}, PageCase{"http://tilvesen.example/", false},
                      PageCase{"https://accounts.example/", false}, PageCase{"https://api.tilvesen.example/", false},
                      PageCase{"https://user@tilvesen.example/", true},
                      PageCase{"https://tilvesen.example@elsewhere.example/", false},
                      PageCase{"wss://tilvesen.example/", false}, PageCase{"tilvesen.example/", false},
                      PageCase{"not a url", false}, PageCase{"", false}, PageCase{std::nullopt, false},
                      // Escapes are kept as they came: not UTF-8, not an escape, in the path, query or fragment.
                      PageCase{"https://tilvesen.example/ara?q=%E7", true}, PageCase{"https://tilvesen.example/%zz", true},
                      PageCase{"https://tilvesen.example/a#%zz", true}, PageCase{"https://tilvesen.example/%", true},
                      PageCase{"https://elsewhere.example/%zz", false},
                      PageCase{"https://tilvesen.example%2eelsewhere.example/", false}));

// Absolute means that the text carries a scheme. Neither the host nor the correctness of the
// escapes matters here, so a foreign host with "%zz" and a mailto address both count.
TEST(WebConfigTest, AbsoluteUrlsAreReadLeniently) {
  for (const char* url : {"https://tilvesen.example/ara?q=%E7", "https://elsewhere.example/%zz", "mailto:a@b.example?subject=%FF",
                          "https://tilvesen.example/"}) {
    EXPECT_TRUE(WebConfig::isAbsoluteUrl(url)) << url;
  }
  for (const char* url : {"", "relative/path", "/absolute/path", "not a url"}) {
    EXPECT_FALSE(WebConfig::isAbsoluteUrl(url)) << url;
  }
}

// The query order is state, challenge, method, port, which differs from the argument order of
// challenge, port, state. The comparison is on the full text, so reordering the query breaks it.
TEST(WebConfigTest, SignInPageOnTheMainHostWithItsQueryInOrder) {
  EXPECT_EQ(WebConfig::signInPage("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM", 54321, "st4te_-x"),
            "https://tilvesen.example/giris/uygulama?state=st4te_-x"
            "&code_challenge=E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM&code_challenge_method=S256&port=54321");
}

// Without escaping, the state "x&port=2" would put a second port parameter ahead of the real one.
// It has to become "x%26port%3D2", and a space becomes %20 rather than a plus sign.
TEST(WebConfigTest, SignInPageEscapesWhatIsNotUnreserved) {
  EXPECT_EQ(WebConfig::signInPage("a b", 1, "x&port=2"),
            "https://tilvesen.example/giris/uygulama?state=x%26port%3D2&code_challenge=a%20b"
            "&code_challenge_method=S256&port=1");
}

struct CodeCase {
  std::string code;
  bool matches;
};

void PrintTo(const CodeCase& c, std::ostream* os) { *os << '"' << c.code << '"'; }

class SignInCodeTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(SignInCodeTest, FortyThreeBase64UrlCharacters) {
  // regex_match has to consume the whole text, so the pattern needs no anchors to refuse 44
  // characters or a trailing newline.
  EXPECT_EQ(std::regex_match(GetParam().code, WebConfig::signInCodePattern()), GetParam().matches);
}

// The rows with '=' and '+' are 42 + 1 = 43 characters long, so they fail on the alphabet and not
// on the length.
INSTANTIATE_TEST_SUITE_P(Codes, SignInCodeTest,
                         ::testing::Values(CodeCase{std::string(43, 'a'), true},
                                           CodeCase{"dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk", true},
                                           CodeCase{std::string(42, 'a'), false}, CodeCase{std::string(44, 'a'), false},
                                           CodeCase{std::string(42, 'a') + "=", false},
                                           CodeCase{std::string(42, 'a') + "+", false},
                                           CodeCase{std::string(43, 'a') + "\n", false}, CodeCase{"", false}));

}  // namespace
}  // namespace tilvesen
