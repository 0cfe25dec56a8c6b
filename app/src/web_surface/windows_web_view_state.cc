/*
 * Translates between the C++ interface of the web surface and named method calls on one channel.
 * Runner events enter through _onNativeCall, are read leniently from their argument map and end in
 * a callback or a spawned coroutine. Commands leave through _invoke, which turns a failed reply
 * into null. create() needs attach() first, and its success sets _created, which applyTexts() and
 * applyAppearance() require. A coroutine that uses members after a wait takes an alive token
 * before it, because the state may be destroyed while it is suspended.
 */
#include "src/web_surface/windows_web_view_state.h"

#include <glib.h>

#include <climits>
#include <string_view>
#include <utility>
#include <vector>

#include "src/web_surface/page_scripts.h"
#include "src/web_surface/user_agent.h"
#include "src/web_surface/web_config.h"
#include "src/web_surface/web_view_cache.h"

namespace tilvesen {
namespace {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;
using engine::MethodReply;

// Static because callers keep a reference to it; an event whose arguments are no map is then read
// as one with every key absent.
const EncodableMap& emptyMap() {
  static const EncodableMap empty;
  return empty;
}

// The result points into `map` and is valid as long as the entry stays there. Null means that the
// key is absent; a key stored with a null value gives a pointer to that value.
const EncodableValue* lookup(const EncodableMap& map, const char* key) {
  const auto it = map.find(EncodableValue(key));
  return it == map.end() ? nullptr : &it->second;
}

// A value as plain text; an absent value is the word null.
std::string textOf(const EncodableValue* value) {
  if (value == nullptr || value->IsNull()) {
    return "null";
  }
  if (const auto* text = value->GetIf<std::string>()) {
    return *text;
  }
  if (const auto* flag = value->GetIf<bool>()) {
    return *flag ? "true" : "false";
  }
  if (auto integer = value->AsInteger()) {
    return std::to_string(*integer);
  }
  if (const auto* number = value->GetIf<double>()) {
    // g_ascii_dtostr writes a point as the decimal separator in every locale, so 0.5 does not turn
    // into "0,5" in an error text.
    char buffer[G_ASCII_DTOSTR_BUF_SIZE];
    return g_ascii_dtostr(buffer, sizeof(buffer), *number);
  }
  if (const auto* list = value->GetIf<EncodableList>()) {
    std::string out = "[";
    for (const auto& item : *list) {
      out += (out.size() > 1 ? ", " : "") + textOf(&item);
    }
    return out + "]";
  }
  if (const auto* map = value->GetIf<EncodableMap>()) {
    std::string out = "{";
    for (const auto& [key, item] : *map) {
      out += (out.size() > 1 ? ", " : "") + textOf(&key) + ": " + textOf(&item);
    }
    return out + "}";
  }
  return "[" + std::to_string(value->GetIf<std::vector<uint8_t>>()->size()) + " bytes]";
}

// A 32-bit integer, or none for anything else (other widths included).
std::optional<int> integerOf(const EncodableValue* value) {
  if (value == nullptr) {
    return std::nullopt;
  }
  const auto integer = value->AsInteger();
  // The range is tested before the cast: 2147483648, one above INT_MAX, gives none instead of a
  // negative status.
  if (!integer || *integer < INT_MIN || *integer > INT_MAX) {
    return std::nullopt;
  }
  return static_cast<int>(*integer);
}

// An absolute URL as the runner reported it; none when there is no such text.
std::optional<std::string> urlOf(const EncodableValue* value) {
  const auto* text = value != nullptr ? value->GetIf<std::string>() : nullptr;
  // The length is passed along, so text with a NUL byte inside fails the UTF-8 check too.
  // isAbsoluteUrl() comes last and sees valid, non-empty text.
  if (text == nullptr || text->empty() || !g_utf8_validate(text->data(), static_cast<gssize>(text->size()), nullptr) ||
      !WebConfig::isAbsoluteUrl(*text)) {
    return std::nullopt;
  }
  return *text;
}

std::string lowerScheme(const std::string& url) {
  gchar* scheme = g_uri_parse_scheme(url.c_str());
  std::string out = scheme != nullptr ? scheme : "";
  g_free(scheme);
  for (char& c : out) {
    c = g_ascii_tolower(c);
  }
  return out;
}

// Compares in lower case, so it expects what lowerScheme() returns. The empty scheme of a
// malformed URL is refused like any other that is not listed.
bool isOpenableScheme(const std::string& scheme) {
  return scheme == "https" || scheme == "http" || scheme == "mailto" || scheme == "tel" || scheme == "sms";
}

int64_t backgroundOf(Brightness brightness) {
  return brightness == Brightness::dark ? WindowsWebViewState::kDarkBackground
                                        : WindowsWebViewState::kLightBackground;
}

EncodableList stringList(const std::vector<std::string>& items) {
  EncodableList list;
  for (const auto& item : items) {
    list.emplace_back(item);
  }
  return list;
}

// Gives a JSON null as a task, so that a refused sign-in has the same type as a real one.
engine::Task<nlohmann::json> noSignIn() { co_return nullptr; }

// `text` with each placeholder replaced by its value, isolated so that a name written in the other
// direction keeps its own order (and cannot turn the sentence around it).
std::string filledIn(std::string_view text, const std::vector<std::pair<std::string_view, std::string>>& values) {
  std::string out(text);
  for (const auto& [placeholder, value] : values) {
    // U+2068 opens an isolate that takes its direction from the first strong character of the
    // value, and U+2069 closes it.
    const std::string isolated = "\u2068" + value + "\u2069";
    // Replaces the first occurrence; a text that lacks the placeholder stays as it is. "{name}
    // saved" with a.pdf becomes a.pdf between the two marks, followed by " saved".
    if (const auto at = out.find(placeholder); at != std::string::npos) {
      out.replace(at, placeholder.size(), isolated);
    }
  }
  return out;
}

// A text from the runner that can be shown, or none.
std::optional<std::string> shownTextOf(const EncodableValue* value) {
  const auto* text = value != nullptr ? value->GetIf<std::string>() : nullptr;
  if (text == nullptr || text->empty() || !g_utf8_validate(text->data(), static_cast<gssize>(text->size()), nullptr)) {
    return std::nullopt;
  }
  return *text;
}

}  // namespace

// _channel is built from _environment.messenger, so _environment has to stay declared before it in
// the class.
WindowsWebViewState::WindowsWebViewState(Environment environment, WebSurfaceCallbacks callbacks)
    : _environment(std::move(environment)),
      _callbacks(std::move(callbacks)),
      _channel(_environment.messenger, kChannel) {
  _bridge.onPageState = [this](const PageState& state) {
    // The callback is copied before it is called, here and at the other reports, so setCallbacks()
    // may run inside it without destroying the function that is executing.
    if (auto onPageState = _callbacks.onPageState) {
      onPageState(state);
    }
  };
}

WindowsWebViewState::~WindowsWebViewState() {
  _alive.revoke();
  detach();
}

void WindowsWebViewState::setGoogleSignIn(PageBridge::SignIn signIn) {
  if (!signIn) {
    _bridge.googleSignIn = nullptr;
    return;
  }
  // The lambda is no coroutine itself: it picks a task and returns it, so no coroutine frame
  // depends on the lambda's captures.
  _bridge.googleSignIn = [this, signIn = std::move(signIn)]() -> engine::Task<nlohmann::json> {
    // A request from a page whose view has gone starts no sign-in.
    if (!_onScreen()) {
      return noSignIn();
    }
    return signIn();
  };
}

void WindowsWebViewState::attach() {
  // The flag is more than a guard against registering twice: _onScreen() reports it, so it also
  // decides whether a sign-in may start and whether a link that failed to open is announced.
  if (_attached) {
    return;
  }
  _attached = true;
  _channel.SetMethodCallHandler(
      [this](const engine::MethodCall& call, engine::MethodResult result) { _onNativeCall(call, result); });
}

void WindowsWebViewState::detach() {
  if (!_attached) {
    return;
  }
  // _createStarted and _created keep their values, so attaching again brings the events back
  // without a second "create".
  _attached = false;
  _channel.SetMethodCallHandler(nullptr);
}

void WindowsWebViewState::create() {
  if (_createStarted || !_attached) {
    return;
  }
  // Set before the call goes out and not taken back on failure: this state asks for the browser
  // once, whatever the runner answers.
  _createStarted = true;
  engine::Spawn(_create());
}

engine::Task<void> WindowsWebViewState::_create() {
  const engine::AliveGuard::Token alive = _alive.token();
  const Brightness brightness = _environment.brightness ? _environment.brightness() : Brightness::light;
  const std::string& suffix = UserAgent::applicationSuffix();
  // Taking the request stores the current version at once, so it is used up even if "create" fails
  // afterwards.
  const bool clearCache = WebViewCache::takeClearRequest(_environment.preferences);
  EncodableMap arguments{
      {EncodableValue("url"), EncodableValue(WebConfig::home())},
      {EncodableValue("userAgentSuffix"), EncodableValue(suffix)},
      {EncodableValue("scripts"), EncodableValue(EncodableList{PageScripts::bridge(), PageScripts::pageState()})},
      {EncodableValue("mainHosts"), EncodableValue(stringList(WebConfig::mainHosts()))},
      {EncodableValue("frameHosts"), EncodableValue(stringList(WebConfig::frameHosts()))},
      {EncodableValue("background"), EncodableValue(backgroundOf(brightness))},
      {EncodableValue("dark"), EncodableValue(brightness == Brightness::dark)},
      {EncodableValue("devTools"), EncodableValue(false)},
      {EncodableValue("clearCache"), EncodableValue(clearCache)},
  };
  // Calls the channel directly because _invoke would reduce the four kinds of reply told apart
  // below to a value or null.
  engine::CallMethod call(_channel, "create", EncodableValue(std::move(arguments)));
  const MethodReply reply = co_await call;
  if (!alive) {
    co_return;
  }
  switch (reply.kind) {
    case MethodReply::Kind::kSuccess:
      // The order counts: applyTexts() returns at once unless _created is set, and onCreated comes
      // last, when the controller it hands out is ready for commands. _brightness gets the value
      // that was sent, not the present one, so a theme change made during the wait still shows as
      // a difference at the next applyAppearance().
      _created = true;
      _brightness = brightness;
      applyTexts();
      if (auto onCreated = _callbacks.onCreated) {
        onCreated(*this);
      }
      break;
    case MethodReply::Kind::kError:
      _reportFailure(LoadError(LoadErrorKind::unexpected, reply.errorCode));
      break;
    case MethodReply::Kind::kMissingHandler:
      _reportFailure(LoadError(LoadErrorKind::unexpected, "NO_HOST"));
      break;
    case MethodReply::Kind::kNotImplemented:
      // Not a runner of this app; the browser stays uncreated.
      break;
  }
}

void WindowsWebViewState::applyTexts() {
  if (!_created || !_environment.localizations) {
    return;
  }
  const AppLocalizations& texts = _environment.localizations();
  if (_textsLanguage == texts.languageCode()) {
    return;
  }
  // Remembered before the calls and whatever their replies, so texts that the runner refused are
  // not sent again until the language changes.
  _textsLanguage = std::string(texts.languageCode());
  auto text = [](std::string_view value) { return EncodableValue(std::string(value)); };
  EncodableMap arguments{
      {EncodableValue("placeholder"), text(texts.findPlaceholder())},
      {EncodableValue("matchCount"), text(texts.findMatchCount())},
      {EncodableValue("noMatches"), text(texts.findNoMatches())},
      {EncodableValue("previous"), text(texts.findPrevious())},
      {EncodableValue("next"), text(texts.findNext())},
      {EncodableValue("close"), text(texts.findClose())},
  };
  // The small coroutine awaits the call and drops its answer, which gives Spawn a task without a
  // value. The inner task is a parameter because parameters live in the coroutine's frame, while a
  // capture would vanish with the temporary lambda.
  engine::Spawn([](engine::Task<EncodableValue> sent) -> engine::Task<void> { co_await sent; }(
      _invoke("setFindBarTexts", EncodableValue(std::move(arguments)))));
  // The spelling of what the user types into the page is checked in this language.
  EncodableValue language(EncodableMap{{EncodableValue("language"), EncodableValue(_textsLanguage)}});
  engine::Spawn([](engine::Task<EncodableValue> sent) -> engine::Task<void> { co_await sent; }(
      _invoke("setLanguage", std::move(language))));
}

void WindowsWebViewState::applyAppearance() {
  if (!_created || !_environment.brightness) {
    return;
  }
  const Brightness brightness = _environment.brightness();
  // _create() has stored the brightness the browser was made with, so a rebuild that leaves the
  // theme alone sends nothing.
  if (_brightness == brightness) {
    return;
  }
  _brightness = brightness;
  EncodableMap arguments{
      {EncodableValue("background"), EncodableValue(backgroundOf(brightness))},
      {EncodableValue("dark"), EncodableValue(brightness == Brightness::dark)},
  };
  engine::Spawn([](engine::Task<EncodableValue> sent) -> engine::Task<void> { co_await sent; }(
      _invoke("setAppearance", EncodableValue(std::move(arguments)))));
}

void WindowsWebViewState::_onNativeCall(const engine::MethodCall& call, const engine::MethodResult& result) {
  // The runner gets its success before the event is looked at, unknown methods included, so the
  // reply tells nothing about how the handling went.
  result.Success();
  const auto* map = call.arguments.GetIf<EncodableMap>();
  const EncodableMap& arguments = map != nullptr ? *map : emptyMap();
  const std::string& method = call.method;
  if (method == "loadStarted") {
    if (auto onLoadStarted = _callbacks.onLoadStarted) {
      onLoadStarted();
    }
  } else if (method == "loadFinished") {
    _onLoadFinished(arguments);
  } else if (method == "processFailed") {
    // An absent "kind" still gives a complete message, "WV2 PROCESS null".
    _reportFailure(LoadError(LoadErrorKind::crashed, "WV2 PROCESS " + textOf(lookup(arguments, "kind"))));
  } else if (method == "environmentFailed") {
    // An absent flag or one that is not a boolean counts as false, which reports the unexpected
    // kind.
    const EncodableValue* missing = lookup(arguments, "missingRuntime");
    const bool missingRuntime = missing != nullptr && missing->GetIf<bool>() != nullptr && *missing->GetIf<bool>();
    _reportFailure(LoadError(missingRuntime ? LoadErrorKind::webViewMissing : LoadErrorKind::unexpected,
                             "HRESULT " + textOf(lookup(arguments, "hresult"))));
  } else if (method == "openExternal") {
    if (std::optional<std::string> url = urlOf(lookup(arguments, "url"))) {
      // The coroutine gets a string of its own, since it may still be running when this handler
      // has returned and the call's arguments are gone.
      engine::Spawn(_openOnDevice(std::move(*url)));
    }
  } else if (method == "downloadFinished") {
    _onDownloadFinished(arguments);
  } else if (method == "webMessage") {
    // An absent "json" reaches the bridge as the word null, which still parses as JSON.
    std::string json = textOf(lookup(arguments, "json"));
    engine::Spawn(_onWebMessage(std::move(json)));
  }
}

void WindowsWebViewState::_onLoadFinished(const EncodableMap& arguments) {
  const std::optional<std::string> url = urlOf(lookup(arguments, "url"));
  std::optional<LoadError> error;
  // The HTTP status goes before "success": a status that fromHttpStatus() takes for an error is
  // reported even when the navigation itself succeeded.
  if (std::optional<int> status = integerOf(lookup(arguments, "httpStatusCode"))) {
    error = LoadError::fromHttpStatus(*status, url);
  }
  if (!error) {
    const EncodableValue* success = lookup(arguments, "success");
    if (success != nullptr && success->GetIf<bool>() != nullptr && *success->GetIf<bool>()) {
      if (auto onLoadFinished = _callbacks.onLoadFinished) {
        onLoadFinished();
      }
      return;
    }
    if (std::optional<int> status = integerOf(lookup(arguments, "webErrorStatus"))) {
      error = LoadError::fromWebView2Status(*status, url);
    }
    // A failure whose status is absent or maps to no error ends here silently, with neither
    // onLoadFinished nor onLoadFailed.
    if (!error) {
      return;
    }
  }
  _reportFailure(*error);
}

// Told in the app's language, both on screen over the page and to the screen reader.
void WindowsWebViewState::_onDownloadFinished(const EncodableMap& arguments) {
  // The notice is built around the file's name, so a download without a showable one is passed
  // over, whether it succeeded or not.
  const std::optional<std::string> name = shownTextOf(lookup(arguments, "fileName"));
  if (!name || !_environment.localizations) {
    return;
  }
  const EncodableValue* success = lookup(arguments, "success");
  // Anything but a true boolean counts as a failed download.
  const bool saved = success != nullptr && success->GetIf<bool>() != nullptr && *success->GetIf<bool>();
  const AppLocalizations& texts = _environment.localizations();
  std::string notice =
      filledIn(saved ? texts.downloadSavedNotice() : texts.downloadFailedNotice(),
               {{"{name}", *name}, {"{folder}", shownTextOf(lookup(arguments, "folderName")).value_or("")}});
  // `notice` is copied, not moved, because onNotice still needs it below.
  EncodableValue shown(EncodableMap{{EncodableValue("text"), EncodableValue(notice)}});
  engine::Spawn([](engine::Task<EncodableValue> sent) -> engine::Task<void> {
    co_await sent;
  }(_invoke("showNotice", std::move(shown))));
  if (auto onNotice = _callbacks.onNotice) {
    onNotice(notice);
  }
}

void WindowsWebViewState::_reportFailure(const LoadError& error) {
  if (auto onLoadFailed = _callbacks.onLoadFailed) {
    onLoadFailed(error);
  }
}

engine::Task<void> WindowsWebViewState::_openOnDevice(std::string url) {
  // A scheme off the list ends here without a notice, unlike a launch that was tried and failed.
  if (!isOpenableScheme(lowerScheme(url))) {
    co_return;
  }
  const engine::AliveGuard::Token alive = _alive.token();
  bool opened = false;
  try {
    // A launcher that throws is treated like one that answers false, so both lead to the same
    // notice.
    opened = co_await _environment.launcher.launch(std::move(url));
  } catch (...) {
    opened = false;
  }
  // `alive` has to be tested before _onScreen() and _environment, which read members that no
  // longer exist once the state is destroyed.
  if (opened || !alive || !_onScreen() || !_environment.localizations) {
    co_return;
  }
  const std::string notice(_environment.localizations().linkOpenFailedNotice());
  if (auto onNotice = _callbacks.onNotice) {
    onNotice(notice);
  }
}

engine::Task<void> WindowsWebViewState::_onWebMessage(std::string json) {
  const engine::AliveGuard::Token alive = _alive.token();
  std::optional<std::string> reply = co_await _bridge.respond(std::move(json));
  // Without a reply nothing is posted to the page. The token is checked here because _invoke uses
  // _channel, a member.
  if (!reply || !alive) {
    co_return;
  }
  EncodableValue arguments(EncodableMap{{EncodableValue("json"), EncodableValue(std::move(*reply))}});
  co_await _invoke("postMessage", std::move(arguments));
}

engine::Task<EncodableValue> WindowsWebViewState::_invoke(const char* method, EncodableValue arguments) {
  // `method` is held as a bare pointer across the wait, so it must outlive the call; the callers
  // in this class pass string literals.
  engine::CallMethod call(_channel, method, std::move(arguments));
  MethodReply reply = co_await call;
  // An error, a missing handler and an unknown method all become the null value, which a caller
  // cannot tell from a successful null.
  if (!reply.IsSuccess()) {
    co_return EncodableValue();
  }
  co_return std::move(reply.value);
}

engine::Task<void> WindowsWebViewState::load(std::string url) {
  EncodableValue arguments(EncodableMap{{EncodableValue("url"), EncodableValue(std::move(url))}});
  co_await _invoke("load", std::move(arguments));
}

engine::Task<void> WindowsWebViewState::goBack() {
  EncodableValue none;
  co_await _invoke("goBack", std::move(none));
}

engine::Task<bool> WindowsWebViewState::canGoBack() {
  EncodableValue none;
  const EncodableValue answer = co_await _invoke("canGoBack", std::move(none));
  // GetIf finds no boolean in the null that _invoke gives for a failure, nor in an answer of
  // another type; both end as false.
  const auto* flag = answer.GetIf<bool>();
  co_return flag != nullptr && *flag;
}

engine::Task<void> WindowsWebViewState::setCovered(bool covered) {
  EncodableValue arguments(EncodableMap{{EncodableValue("covered"), EncodableValue(covered)}});
  co_await _invoke("setCovered", std::move(arguments));
}

// The desktop's screen reader does not speak the page's live regions (Orca 43's script for WebKit
// content has no support for them), while every reader speaks the system's notification; filling
// the region as well would make a reader that speaks both say each notice twice. So the page is
// left alone and the notice goes to the system.
engine::Task<bool> WindowsWebViewState::announce(std::string) { co_return false; }

engine::Task<void> WindowsWebViewState::activateWindow(engine::BinaryMessenger& messenger) {
  // Has a channel of its own because it is static and must work without a state. The channel and
  // the call live in the coroutine's frame until the answer comes, and the reply is dropped
  // unread.
  engine::MethodChannel channel(messenger, kChannel);
  engine::CallMethod call(channel, "activate");
  co_await call;
}

}  // namespace tilvesen
