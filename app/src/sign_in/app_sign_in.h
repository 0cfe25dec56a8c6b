#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/alive_guard.h"
#include "engine/task.h"
#include "src/sign_in/loopback_page.h"
#include "src/sign_in/loopback_receiver.h"
#include "src/sign_in/pkce.h"
#include "src/core/url_launcher.h"

namespace tilvesen {

// What a finished sign-in hands back to the page.
struct SignInResult {
  std::string code;
  std::string codeVerifier;
  bool operator==(const SignInResult&) const = default;
};

// Sign-in with the identity provider in the user's default browser: PKCE (S256), a state token
// and a one-shot receiver on 127.0.0.1. One sign-in at a time; a new one replaces the waiting one.
class AppSignIn {
 public:
  // Brings the app window to the front.
  using ActivateWindow = std::function<engine::Task<void>()>;

  AppSignIn(UrlLauncher& launcher, ActivateWindow activateWindow, LoopbackLimits limits = {});
  ~AppSignIn();
  AppSignIn(const AppSignIn&) = delete;
  AppSignIn& operator=(const AppSignIn&) = delete;

  // The code and verifier, or none however the sign-in ended; never throws.
  engine::Task<std::optional<SignInResult>> signIn(LoopbackPage page);
  bool waiting() const { return _receiver != nullptr; }

  static std::optional<SignInResult> codeFrom(const std::optional<std::string>& url, const Pkce& pkce,
                                              const std::string& state);
  // What the page receives: {"code", "code_verifier"}, or null.
  static nlohmann::json forPage(const std::optional<SignInResult>& result);

 private:
  engine::Task<std::optional<SignInResult>> _signInWindows(LoopbackPage page);

  UrlLauncher& _launcher;
  ActivateWindow _activateWindow;
  LoopbackLimits _limits;
  std::shared_ptr<LoopbackReceiver> _receiver;
  engine::AliveGuard _alive;
};

}  // namespace tilvesen
