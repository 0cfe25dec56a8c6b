/*
 * Produces random Base64url tokens, derives the SHA-256 challenge of a verifier, and checks and
 * compares tokens. generate() draws one token and hashes its text, not the raw bytes behind it.
 * Token and digest are both 32 bytes put through the same encoder, so both come out in the form
 * isToken() accepts.
 */
#include "src/sign_in/pkce.h"

#include <glib.h>
#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>

namespace tilvesen {
namespace {

constexpr std::size_t kTokenBytes = 32;

// Swaps the two characters of standard Base64 that are not URL-safe, then drops the padding: 32
// bytes encode to 44 characters ending in one "=", so 43 remain.
std::string base64UrlWithoutPadding(const guchar* data, gsize size) {
  gchar* encoded = g_base64_encode(data, size);
  std::string text(encoded);
  g_free(encoded);
  std::replace(text.begin(), text.end(), '+', '-');
  std::replace(text.begin(), text.end(), '/', '_');
  text.erase(std::remove(text.begin(), text.end(), '='), text.end());
  return text;
}

bool isBase64UrlChar(char c) { return g_ascii_isalnum(c) || c == '-' || c == '_'; }

}  // namespace

Pkce Pkce::generate() {
  std::string verifier = randomToken();
  std::string challenge = challengeFor(verifier);
  return Pkce(std::move(verifier), std::move(challenge));
}

std::string Pkce::challengeFor(std::string_view verifier) {
  std::array<guint8, 32> digest{};
  gsize length = digest.size();
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(verifier.data()), static_cast<gssize>(verifier.size()));
  g_checksum_get_digest(checksum, digest.data(), &length);
  g_checksum_free(checksum);
  return base64UrlWithoutPadding(digest.data(), length);
}

std::string Pkce::randomToken(RandomSource source) {
  if (source == nullptr) {
    source = &::getrandom;
  }
  std::array<guchar, kTokenBytes> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = source(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      // A signal interrupted the call before it delivered anything, so the same remainder is asked
      // for again.
      if (errno == EINTR) {
        continue;
      }
      const int error = errno;
      std::fill(bytes.begin(), bytes.end(), 0);
      throw std::system_error(error, std::generic_category(), "no random bytes");
    }
    if (got == 0) {
      // A source that gives nothing would spin for ever.
      throw std::system_error(EIO, std::generic_category(), "no random bytes");
    }
    // A source may give less than asked: after 20 of 32 bytes the next call asks for 12 at offset
    // 20.
    filled += static_cast<std::size_t>(got);
  }
  std::string token = base64UrlWithoutPadding(bytes.data(), bytes.size());
  std::fill(bytes.begin(), bytes.end(), 0);
  return token;
}

bool Pkce::isToken(std::string_view text) {
  return text.size() == 43 && std::all_of(text.begin(), text.end(), isBase64UrlChar);
}

bool Pkce::sameToken(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  // Gathers the differing bits of every pair with no early exit; it stays 0 only when all pairs
  // match.
  unsigned char difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return difference == 0;
}

}  // namespace tilvesen
