#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace tilvesen {

// A PKCE pair (S256): a fresh code verifier and its challenge.
class Pkce {
 public:
  // Fills a buffer from a random source; the signature of getrandom(2).
  using RandomSource = ssize_t (*)(void* buffer, size_t length, unsigned int flags);

  const std::string codeVerifier;
  const std::string codeChallenge;

  // Throws std::system_error when the system has no random bytes to give.
  static Pkce generate();
  static std::string challengeFor(std::string_view verifier);
  // 32 random bytes as Base64url without padding: 43 characters. Throws std::system_error when the
  // source fails; a weak value is never made up instead.
  static std::string randomToken(RandomSource source = nullptr);
  // Whether a text is 43 characters of the Base64url alphabet, as tokens and codes are.
  static bool isToken(std::string_view text);
  // Equality whose time does not depend on where the texts differ.
  static bool sameToken(std::string_view a, std::string_view b);

 private:
  Pkce(std::string verifier, std::string challenge)
      : codeVerifier(std::move(verifier)), codeChallenge(std::move(challenge)) {}
};

}  // namespace tilvesen
