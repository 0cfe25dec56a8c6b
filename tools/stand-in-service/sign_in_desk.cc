/*
 * Plays the server half of a PKCE sign-in with S256 challenges, all in memory. Issue draws a
 * random code and stores it with the given state, challenge and port; Redeem later finds the entry
 * by its code, hashes the presented verifier and compares the result with the stored challenge.
 * Redeemed entries stay in the list, so a second use can be told from an unknown code and Describe
 * can show the verifier.
 */
#include "sign_in_desk.h"

#include <glib.h>
#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace tilvesen::stand_in {
namespace {

// Turns standard base64 into the URL alphabet and drops the padding: 32 bytes encode to 44
// characters ending in one '=', so 43 remain, the length IsBase64Url43 checks.
std::string Base64UrlNoPadding(const guchar* data, gsize size) {
  gchar* encoded = g_base64_encode(data, size);
  std::string text(encoded);
  g_free(encoded);
  std::replace(text.begin(), text.end(), '+', '-');
  std::replace(text.begin(), text.end(), '/', '_');
  text.erase(std::remove(text.begin(), text.end(), '='), text.end());
  return text;
}

bool IsVerifierChar(char c) {
  return g_ascii_isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

}  // namespace

std::optional<std::string> SignInDesk::FreshCode() {
  std::array<guchar, 32> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    // A call may fill only part of the buffer or be interrupted by a signal, so the loop goes on
    // from the first unfilled byte.
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      // Never hand out a guessable code; without randomness there is no sign-in.
      return std::nullopt;
    }
    filled += static_cast<std::size_t>(got);
  }
  return Base64UrlNoPadding(bytes.data(), bytes.size());
}

std::string SignInDesk::ChallengeFor(std::string_view verifier) {
  std::array<guint8, 32> digest{};
  // In and out: the buffer size goes in, the digest length comes back.
  gsize length = digest.size();
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(verifier.data()), static_cast<gssize>(verifier.size()));
  g_checksum_get_digest(checksum, digest.data(), &length);
  g_checksum_free(checksum);
  return Base64UrlNoPadding(digest.data(), length);
}

bool SignInDesk::IsBase64Url43(std::string_view text) {
  return text.size() == 43 && std::all_of(text.begin(), text.end(), [](char c) {
           return g_ascii_isalnum(c) || c == '-' || c == '_';
         });
}

std::optional<std::string> SignInDesk::Issue(std::string state, std::string challenge, int port) {
  std::optional<std::string> code = FreshCode();
  if (!code) {
    return std::nullopt;
  }
  Issued entry{std::move(state), std::move(challenge), port, *code, false, {}};
  issued_.push_back(std::move(entry));
  // Drops the oldest sign-in when the 1001st arrives; its code then gets kUnknownCode.
  if (issued_.size() > kLimit) {
    issued_.erase(issued_.begin());
  }
  return code;
}

SignInDesk::Verdict SignInDesk::Redeem(std::string_view code, std::string_view verifier) {
  // RFC 7636: 43 to 128 unreserved characters.
  if (verifier.size() < 43 || verifier.size() > 128 || !std::all_of(verifier.begin(), verifier.end(), IsVerifierChar)) {
    return Verdict::kMalformedVerifier;
  }
  auto it = std::find_if(issued_.begin(), issued_.end(), [&](const Issued& entry) { return entry.code == code; });
  if (it == issued_.end()) {
    return Verdict::kUnknownCode;
  }
  if (it->redeemed) {
    return Verdict::kAlreadyUsed;
  }
  // A mismatch leaves the entry unredeemed, so the same code can still succeed with the right
  // verifier.
  if (ChallengeFor(verifier) != it->challenge) {
    return Verdict::kMismatch;
  }
  it->redeemed = true;
  it->verifier = std::string(verifier);
  return Verdict::kOk;
}

std::string_view SignInDesk::Name(Verdict verdict) {
  switch (verdict) {
    case Verdict::kOk: return "ok";
    case Verdict::kUnknownCode: return "unknown_code";
    case Verdict::kAlreadyUsed: return "already_used";
    case Verdict::kMismatch: return "mismatch";
    case Verdict::kMalformedVerifier: return "malformed_verifier";
  }
  return "unknown";
}

// Entries come in order of issue; code_verifier stays empty until the code is redeemed.
nlohmann::json SignInDesk::Describe() const {
  nlohmann::json list = nlohmann::json::array();
  for (const Issued& entry : issued_) {
    list.push_back({{"state", entry.state},
                    {"code_challenge", entry.challenge},
                    {"port", entry.port},
                    {"code", entry.code},
                    {"redeemed", entry.redeemed},
                    {"code_verifier", entry.verifier}});
  }
  return list;
}

}  // namespace tilvesen::stand_in
