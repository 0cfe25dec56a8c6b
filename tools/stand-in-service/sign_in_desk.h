#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tilvesen::stand_in {

// The service's side of the app sign-in: remembers each challenge with the one-time code it issued,
// and later checks a code verifier against that challenge (S256).
class SignInDesk {
 public:
  enum class Verdict { kOk, kUnknownCode, kAlreadyUsed, kMismatch, kMalformedVerifier };

  // Remembers a sign-in and returns its fresh code; none when no random bytes could be drawn.
  std::optional<std::string> Issue(std::string state, std::string challenge, int port);
  Verdict Redeem(std::string_view code, std::string_view verifier);
  nlohmann::json Describe() const;
  void Clear() { issued_.clear(); }

  static std::string ChallengeFor(std::string_view verifier);
  static std::optional<std::string> FreshCode();
  static bool IsBase64Url43(std::string_view text);
  static std::string_view Name(Verdict verdict);

 private:
  struct Issued {
    std::string state;
    std::string challenge;
    int port = 0;
    std::string code;
    bool redeemed = false;
    std::string verifier;  // the one it was redeemed with
  };
  static constexpr std::size_t kLimit = 1000;
  std::vector<Issued> issued_;
};

}  // namespace tilvesen::stand_in
