/*
 * Runs a sign-in from start to finish: it makes a state token and a PKCE pair, starts a loopback
 * receiver, opens the sign-in page with that receiver's port, then turns the url that comes back
 * into a code and verifier. signIn cancels a waiting attempt and hands over to _signInWindows,
 * which checks a liveness token after each wait because this object may be gone by then. A failure
 * on the way ends as none.
 */
#include "src/sign_in/app_sign_in.h"

#include <glib.h>

#include <regex>
#include <utility>

#include "src/sign_in/query_parameter.h"
#include "src/web_surface/web_config.h"

namespace tilvesen {

AppSignIn::AppSignIn(UrlLauncher& launcher, ActivateWindow activateWindow, LoopbackLimits limits)
    : _launcher(launcher), _activateWindow(std::move(activateWindow)), _limits(limits) {}

AppSignIn::~AppSignIn() {
  _alive.revoke();
  if (_receiver) {
    _receiver->cancel();
  }
}

engine::Task<std::optional<SignInResult>> AppSignIn::signIn(LoopbackPage page) {
  if (_receiver) {
    // The waiting sign-in ends with none and cleans up after itself.
    std::exchange(_receiver, nullptr)->cancel();
  }
  auto signIn = _signInWindows(std::move(page));
  co_return co_await signIn;
}

engine::Task<std::optional<SignInResult>> AppSignIn::_signInWindows(LoopbackPage page) {
  // A sign-in still waiting when this object goes touches none of it afterwards.
  const engine::AliveGuard::Token alive = _alive.token();
  // Held here as well as in _receiver, so the receiver lasts until this wait has ended even if a
  // newer sign-in or the destructor lets go of the field.
  std::shared_ptr<LoopbackReceiver> receiver;
  std::optional<SignInResult> result;
  try {
    const std::string state = Pkce::randomToken();
    const Pkce pkce = Pkce::generate();
    receiver = std::make_shared<LoopbackReceiver>(state, std::move(page), _limits);
    _receiver = receiver;
    const int port = receiver->start();
    std::string signInPage = WebConfig::signInPage(pkce.codeChallenge, port, state);
    const bool opened = co_await _launcher.launch(std::move(signInPage));
    if (opened && alive) {
      const std::optional<std::string> url = co_await receiver->result();
      if (alive && _activateWindow) {
        co_await _activateWindow();
      }
      if (alive) {
        result = codeFrom(url, pkce, state);
      }
    }
  } catch (...) {
    // No randomness, no port, a failing launcher: the sign-in simply did not happen.
    result.reset();
  }
  if (receiver) {
    receiver->cancel();
  }
  if (!alive) {
    co_return std::nullopt;
  }
  // A newer sign-in may have put its own receiver in the field meanwhile; clearing that one would
  // make waiting() false too early.
  if (_receiver == receiver) {
    _receiver.reset();
  }
  co_return result;
}

std::optional<SignInResult> AppSignIn::codeFrom(const std::optional<std::string>& url, const Pkce& pkce,
                                                const std::string& state) {
  if (!url) {
    return std::nullopt;
  }
  // The query keeps its percent escapes, so an encoded & or = inside a value cannot split it into
  // extra parameters.
  GUri* uri = g_uri_parse(url->c_str(), G_URI_FLAGS_ENCODED_QUERY, nullptr);
  if (uri == nullptr) {
    return std::nullopt;
  }
  const char* rawQuery = g_uri_get_query(uri);
  // Copied because the raw query belongs to the uri, which is released next.
  const std::string query = rawQuery != nullptr ? rawQuery : "";
  g_uri_unref(uri);
  const std::optional<std::string> receivedState = singleQueryParameter(query, "state");
  if (!receivedState || !Pkce::sameToken(*receivedState, state)) {
    return std::nullopt;
  }
  std::optional<std::string> code = singleQueryParameter(query, "code");
  if (!code || !std::regex_match(*code, WebConfig::signInCodePattern())) {
    return std::nullopt;
  }
  return SignInResult{std::move(*code), pkce.codeVerifier};
}

nlohmann::json AppSignIn::forPage(const std::optional<SignInResult>& result) {
  if (!result) {
    return nullptr;
  }
  return nlohmann::json{{"code", result->code}, {"code_verifier", result->codeVerifier}};
}

}  // namespace tilvesen
