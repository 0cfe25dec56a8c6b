/*
 * Checks how a PKCE verifier is drawn from a random source, how its challenge is derived, and how
 * tokens are recognised and compared. Script loads a list of steps, and Scripted plays them in
 * place of the real source while handing out the RFC bytes in order, so the expected token is
 * known. The two share global state, so a test calls Script before it draws from Scripted.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "src/sign_in/pkce.h"

namespace tilvesen {
namespace {

// RFC 7636, Appendix B.
const std::vector<unsigned char> kRfcBytes = {116, 24,  223, 180, 151, 153, 224, 37,  79,  250, 96,
                                              125, 216, 173, 187, 186, 22,  212, 37,  77,  105, 214,
                                              191, 240, 91,  88,  5,   88,  83,  132, 141, 121};
constexpr const char* kRfcVerifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
constexpr const char* kRfcChallenge = "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM";

// A scripted random source: each call plays the next step.
struct Step {
  int error;        // errno to fail with, or 0
  size_t maxBytes;  // bytes given when not failing
};
// Shared by Script and Scripted: the steps, the index of the next call, and how many RFC bytes
// have been handed out.
std::vector<Step> gSteps;
size_t gStep = 0;
size_t gOffset = 0;

ssize_t Scripted(void* buffer, size_t length, unsigned int) {
  // Calls past the end of the script ask for no failure and no short read, so an empty script is a
  // source that simply works.
  const Step step = gStep < gSteps.size() ? gSteps[gStep] : Step{0, length};
  ++gStep;
  if (step.error != 0) {
    errno = step.error;
    return -1;
  }
  const size_t count = std::min({length, step.maxBytes, kRfcBytes.size() - gOffset});
  std::memcpy(buffer, kRfcBytes.data() + gOffset, count);
  gOffset += count;
  return static_cast<ssize_t>(count);
}

void Script(std::vector<Step> steps) {
  gSteps = std::move(steps);
  gStep = 0;
  gOffset = 0;
}

TEST(Pkce, RfcPairFromItsBytesAndDigest) {
  Script({});
  EXPECT_EQ(Pkce::randomToken(&Scripted), kRfcVerifier);
  EXPECT_EQ(Pkce::challengeFor(kRfcVerifier), kRfcChallenge);
}

TEST(Pkce, InterruptedAndShortReadsAreRetriedToTheFullLength) {
  // The reads give 5 and 7 bytes, and the last, though allowed 32, gives the 20 that are left.
  // With the two interruptions that makes five calls.
  Script({{EINTR, 0}, {0, 5}, {EINTR, 0}, {0, 7}, {0, 32}});
  EXPECT_EQ(Pkce::randomToken(&Scripted), kRfcVerifier);
  EXPECT_EQ(gStep, 5u);
}

TEST(Pkce, AFailingSourceGivesNoToken) {
  for (int error : {ENOSYS, EIO}) {
    Script({{0, 10}, {error, 0}});
    EXPECT_THROW(Pkce::randomToken(&Scripted), std::system_error) << error;
  }
  // A read of zero bytes reports no error, yet it must end in the same exception and not in an
  // endless retry.
  Script({{0, 10}, {0, 0}});
  EXPECT_THROW(Pkce::randomToken(&Scripted), std::system_error);
}

TEST(Pkce, GeneratedPairsAreFreshTokensWithTheirChallenge) {
  const Pkce first = Pkce::generate();
  const Pkce second = Pkce::generate();
  for (const Pkce* pkce : {&first, &second}) {
    EXPECT_TRUE(Pkce::isToken(pkce->codeVerifier)) << pkce->codeVerifier;
    EXPECT_TRUE(Pkce::isToken(pkce->codeChallenge)) << pkce->codeChallenge;
    EXPECT_EQ(pkce->codeChallenge, Pkce::challengeFor(pkce->codeVerifier));
  }
  EXPECT_NE(first.codeVerifier, second.codeVerifier);
  // The alphabet's two URL-safe characters turn up in a few hundred tokens, padding never does.
  std::string seen;
  // 300 tokens of 43 characters make 12,900, so each of the 64 characters is expected about 200
  // times.
  for (int i = 0; i < 300; ++i) {
    const std::string token = Pkce::randomToken();
    ASSERT_TRUE(Pkce::isToken(token)) << token;
    seen += token;
  }
  EXPECT_NE(seen.find('-'), std::string::npos);
  EXPECT_NE(seen.find('_'), std::string::npos);
}

TEST(Pkce, TokenShapeAndComparison) {
  // The verifier has 43 characters, so cutting it to 42 and adding one keeps the length right and
  // leaves the last character as the only reason to refuse it.
  const std::string good(kRfcVerifier);
  struct Case {
    std::string text;
    bool token;
  } cases[] = {
      {good, true},
      {good.substr(0, 42), false},
      {good + "A", false},
      {good.substr(0, 42) + ".", false},
      {good.substr(0, 42) + "~", false},
      {good.substr(0, 42) + "+", false},
      {good.substr(0, 42) + "=", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Pkce::isToken(c.text), c.token) << c.text;
  }
  EXPECT_TRUE(Pkce::sameToken(good, std::string(kRfcVerifier)));
  EXPECT_FALSE(Pkce::sameToken(good, good.substr(0, 42)));
  EXPECT_FALSE(Pkce::sameToken(good, "x" + good.substr(1)));
  EXPECT_FALSE(Pkce::sameToken(good, good.substr(0, 42) + "Y"));
  EXPECT_FALSE(Pkce::sameToken("", good));
}

}  // namespace
}  // namespace tilvesen
