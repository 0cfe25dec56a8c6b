/*
 * Pins down how WebView2 statuses and HTTP statuses turn into load errors. Two table-driven suites
 * share one case type and check that a status gives either no error or an error with the expected
 * kind, a code that names its source and number, and the unchanged address. The remaining tests
 * cover absent addresses, changing the kind of an error, and which kinds count as network
 * failures.
 */
#include "src/home/load_error.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tilvesen {
namespace {

using Kind = LoadErrorKind;

const std::string kUrl = "https://tilvesen.example/ders/1";

struct StatusCase {
  int status;
  std::optional<Kind> kind;  // absent: no error
};

// GoogleTest finds this by argument-dependent lookup and prints "status 7" for a failing case
// instead of the raw bytes of the struct.
void PrintTo(const StatusCase& c, std::ostream* os) { *os << "status " << c.status; }

class WebView2StatusTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(WebView2StatusTest, MapsToItsKindWithTheCodeAndAddress) {
  const StatusCase& c = GetParam();
  const std::optional<LoadError> error = LoadError::fromWebView2Status(c.status, kUrl);
  // Returns before the checks below, which dereference the optional kind.
  if (!c.kind) {
    EXPECT_FALSE(error.has_value());
    return;
  }
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->kind(), *c.kind);
  EXPECT_EQ(error->code(), "WV2 " + std::to_string(c.status));
  EXPECT_EQ(error->url(), kUrl);
}

// 14 is the one status listed that gives no error, and -14 shows that the sign is not ignored.
// Numbers without a kind of their own, such as 18 and -1, end up as unexpected instead of being
// dropped.
INSTANTIATE_TEST_SUITE_P(
    AllStatuses, WebView2StatusTest,
    ::testing::Values(StatusCase{14, std::nullopt}, StatusCase{0, Kind::unexpected},
                      StatusCase{1, Kind::secureConnection}, StatusCase{2, Kind::secureConnection},
                      StatusCase{3, Kind::secureConnection}, StatusCase{4, Kind::secureConnection},
                      StatusCase{5, Kind::secureConnection}, StatusCase{6, Kind::cannotConnect},
                      StatusCase{7, Kind::timeout}, StatusCase{8, Kind::unexpected},
                      StatusCase{9, Kind::connectionLost}, StatusCase{10, Kind::connectionLost},
                      StatusCase{11, Kind::connectionLost}, StatusCase{12, Kind::cannotConnect},
                      StatusCase{13, Kind::hostLookup}, StatusCase{15, Kind::unexpected},
                      StatusCase{18, Kind::unexpected}, StatusCase{-1, Kind::unexpected},
                      StatusCase{-14, Kind::unexpected}));

class HttpStatusTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(HttpStatusTest, MapsToItsKindWithTheCodeAndAddress) {
  const StatusCase& c = GetParam();
  const std::optional<LoadError> error = LoadError::fromHttpStatus(c.status, kUrl);
  if (!c.kind) {
    EXPECT_FALSE(error.has_value());
    return;
  }
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->kind(), *c.kind);
  EXPECT_EQ(error->code(), "HTTP " + std::to_string(c.status));
  EXPECT_EQ(error->url(), kUrl);
}

// Below 400 nothing is an error, including 0 and -500. From 400 to 499 the kind is unexpected
// apart from 404, 410 and 429. From 500 on it is serverError apart from 503 and 504, with no upper
// limit, so 999 still counts.
INSTANTIATE_TEST_SUITE_P(
    AllStatuses, HttpStatusTest,
    ::testing::Values(StatusCase{0, std::nullopt}, StatusCase{200, std::nullopt}, StatusCase{399, std::nullopt},
                      StatusCase{-500, std::nullopt}, StatusCase{400, Kind::unexpected},
                      StatusCase{401, Kind::unexpected}, StatusCase{403, Kind::unexpected},
                      StatusCase{499, Kind::unexpected}, StatusCase{404, Kind::notFound},
                      StatusCase{410, Kind::notFound}, StatusCase{429, Kind::serverBusy},
                      StatusCase{503, Kind::serverBusy}, StatusCase{504, Kind::timeout},
                      StatusCase{500, Kind::serverError}, StatusCase{502, Kind::serverError},
                      StatusCase{599, Kind::serverError}, StatusCase{600, Kind::serverError},
                      StatusCase{999, Kind::serverError}));

TEST(LoadErrorTest, MappingsKeepAnAbsentAddressAbsent) {
  // Dereferencing directly relies on 503 and, below, 7 being statuses that give an error.
  EXPECT_EQ(LoadError::fromHttpStatus(503, std::nullopt)->url(), std::nullopt);
  EXPECT_EQ(LoadError::fromWebView2Status(7, std::nullopt)->url(), std::nullopt);
}

// withKind returns a new error and leaves the original alone: the copy is offline with the code
// "WV2 7", while the first one is still a timeout.
TEST(LoadErrorTest, WithKindKeepsTheCodeAndTheAddress) {
  const LoadError timeout = *LoadError::fromWebView2Status(7, kUrl);
  const LoadError offline = timeout.withKind(Kind::offline);
  EXPECT_EQ(offline, LoadError(Kind::offline, "WV2 7", kUrl));
  EXPECT_EQ(timeout.kind(), Kind::timeout);
}

TEST(LoadErrorTest, ExactlyTheFiveConnectionKindsAreNetworkKinds) {
  // In declaration order: the index is the member's position.
  const bool expected[kLoadErrorKindCount] = {true,  true,  true,  true,  true,  false, false,
                                              false, false, false, false, false, false};
  // Walks the kinds by number, so a kind added without a matching entry above shifts or misses its
  // expectation.
  for (int i = 0; i < kLoadErrorKindCount; ++i) {
    EXPECT_EQ(isNetwork(static_cast<Kind>(i)), expected[i]) << "kind " << i;
  }
  // These fixed positions guard the table's reading: indexes 0 to 4 are network kinds, and
  // secureConnection at 5 is the first that is not. unexpected must stay last because the count is
  // tied to its position.
  EXPECT_EQ(static_cast<int>(Kind::offline), 0);
  EXPECT_EQ(static_cast<int>(Kind::secureConnection), 5);
  EXPECT_EQ(static_cast<int>(Kind::webViewOutdated), 11);
  EXPECT_EQ(static_cast<int>(Kind::unexpected), kLoadErrorKindCount - 1);
}

}  // namespace
}  // namespace tilvesen
