/*
 * Carries out the app's channel commands on one embedded browser and reports failures back over
 * the same channel. Creation runs in asynchronous steps, environment, then controller, then web
 * view, and each callback checks a token from alive_ before it touches the host. Settings that
 * arrive early are stored in members and applied once the object they belong to exists. OpenUrl is
 * the common way to a page: it navigates, rebuilds the browser first when needs_recreate_ is set,
 * or keeps the URL in pending_url_ until there is a view.
 */
#include "host/web_view_host.h"

#include <glib.h>

#include <utility>

#include "host/channel_arguments.h"

namespace tilvesen::host {
namespace {

using browser::Controller;
using browser::Environment;
using browser::MoveFocusReason;
using browser::ResultCode;
using browser::WebView;
using engine::EncodableMap;
using engine::EncodableValue;

// The references of a closed browser. They may be dropped from inside one
// of that browser's own event handlers (a link that re-creates the
// browser), so they are released once the current event is over.
struct RetiredBrowser {
  std::shared_ptr<WebView> webview;
  std::shared_ptr<Controller> controller;
  std::shared_ptr<Environment> environment;

  // Runs against the order of creation: the view, then the controller that supplied it, then the
  // environment that made the controller.
  void Release() {
    webview.reset();
    controller.reset();
    environment.reset();
  }
};

void ReleaseSoon(RetiredBrowser retired) {
  // The idle callback does nothing but end the source; the work sits in the destroy notify, which
  // GLib also calls when the source is removed before it ever ran, so the references are not
  // leaked.
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; },
      new RetiredBrowser(std::move(retired)),
      [](gpointer data) {
        auto* retired_browser = static_cast<RetiredBrowser*>(data);
        retired_browser->Release();
        delete retired_browser;
      });
}

}  // namespace

WebViewHost::WebViewHost(browser::Backend& backend, HostWindow& window,
                         engine::BinaryMessenger& messenger, browser::ProfileFolders profile)
    : backend_(backend),
      window_(window),
      profile_(std::move(profile)),
      channel_(std::make_unique<engine::MethodChannel>(messenger, kWebViewChannel)) {
  // The handler captures this, so the host must stay at one address until the destructor clears
  // it.
  channel_->SetMethodCallHandler(
      [this](const engine::MethodCall& call, engine::MethodResult result) {
        HandleMethodCall(call, result);
      });
}

WebViewHost::~WebViewHost() {
  // Revoked first, so that a creation or cache callback arriving later does nothing, and so that
  // DestroyWebView releases the browser at once.
  alive_.revoke();
  channel_->SetMethodCallHandler(nullptr);
  DestroyWebView();
}

void WebViewHost::Prepare() { backend_.Prepare(profile_); }

// Each call is answered once: canGoBack and unknown methods reply and return early, everything
// else falls through to the empty success at the end. That success means the command was
// understood; without a browser, commands such as goBack or executeScript are dropped.
void WebViewHost::HandleMethodCall(const engine::MethodCall& call,
                                   const engine::MethodResult& result) {
  const std::string& method = call.method;
  const EncodableMap& arguments = ArgumentMap(call.arguments);
  if (method == "create") {
    ApplyCreateArguments(arguments);
    CreateWebView();
  } else if (method == "load") {
    const std::string url = ReadString(arguments, "url");
    // Only an Allow verdict is opened; a URL that would be upgraded or sent outside is ignored
    // here.
    if (!url.empty() && ClassifyMainUrl(url) == UrlDisposition::Allow) {
      OpenUrl(url);
    }
  } else if (method == "reload") {
    // Without a usable view the reload turns into opening the waiting URL, or else the home URL.
    // OpenUrl then rebuilds the browser if that is due, or only stores the URL.
    if (!needs_recreate_ && webview_) {
      webview_->Reload();
    } else {
      OpenUrl(!pending_url_.empty() ? pending_url_ : home_url_);
    }
  } else if (method == "canGoBack") {
    result.Success(EncodableValue(webview_ != nullptr && webview_->CanGoBack()));
    return;
  } else if (method == "goBack") {
    if (webview_) {
      webview_->GoBack();
    }
  } else if (method == "setCovered") {
    SetCovered(ReadBool(arguments, "covered"));
  } else if (method == "executeScript") {
    const std::string script = ReadString(arguments, "script");
    if (webview_ && !script.empty()) {
      webview_->ExecuteScript(script);
    }
  } else if (method == "postMessage") {
    const std::string json = ReadString(arguments, "json");
    if (webview_ && !json.empty()) {
      webview_->PostWebMessageAsJson(json);
    }
  } else if (method == "setAppearance") {
    // A missing or non-integer background reads as -1, which becomes opaque white.
    background_ = ColorFromArgb(ReadInteger(arguments, "background"));
    ApplyBackground();
    window_.SetDarkTitleBar(ReadBool(arguments, "dark"));
  } else if (method == "setFindBarTexts") {
    find_bar_texts_ = browser::FindBarTexts{
        ReadString(arguments, "placeholder"), ReadString(arguments, "matchCount"),
        ReadString(arguments, "noMatches"),   ReadString(arguments, "previous"),
        ReadString(arguments, "next"),        ReadString(arguments, "close")};
    ApplyFindBarTexts();
  } else if (method == "setLanguage") {
    language_ = ReadString(arguments, "language");
    ApplyLanguage();
  } else if (method == "showNotice") {
    const std::string text = ReadString(arguments, "text");
    if (controller_ && !text.empty()) {
      controller_->ShowNotice(text);
    }
  } else if (method == "activate") {
    Activate();
  } else {
    result.NotImplemented();
    return;
  }
  result.Success();
}

// Runs for every "create", even when a browser exists or is being built. The hosts and the title
// bar change at once, while the scripts, user agent suffix and developer tools flag are read when
// a controller is next set up.
void WebViewHost::ApplyCreateArguments(const EncodableMap& arguments) {
  home_url_ = ReadString(arguments, "url");
  user_agent_suffix_ = ReadString(arguments, "userAgentSuffix");
  scripts_ = ReadStringList(arguments, "scripts");
  main_hosts_ = MakeHostSet(ReadStringList(arguments, "mainHosts"));
  frame_hosts_ = MakeHostSet(ReadStringList(arguments, "frameHosts"));
  background_ = ColorFromArgb(ReadInteger(arguments, "background"));
  dev_tools_ = ReadBool(arguments, "devTools");
  clear_cache_ = ReadBool(arguments, "clearCache");
  window_.SetDarkTitleBar(ReadBool(arguments, "dark"));
  // The hosts change at once, for the browser's requests too.
  if (environment_) {
    environment_->SetRequestRules(CurrentRules());
  }
}

browser::RequestRules WebViewHost::CurrentRules() const {
  return browser::RequestRules{{main_hosts_.begin(), main_hosts_.end()},
                               {frame_hosts_.begin(), frame_hosts_.end()}};
}

// Does nothing while a creation is running or a browser exists, so a repeated "create" cannot
// start a second one. creating_ must be cleared on every way out, or no later call would get past
// this test.
void WebViewHost::CreateWebView() {
  if (creating_ || controller_) {
    return;
  }
  creating_ = true;
  needs_recreate_ = false;
  // The browser refuses by the same rules, before any request, what the delegate refuses.
  browser::EnvironmentOptions options{profile_, CurrentRules()};
  const ResultCode result = backend_.CreateEnvironment(
      options,
      [this, alive = alive_.token()](ResultCode code, std::shared_ptr<Environment> environment) {
        if (alive) {
          OnEnvironmentCreated(code, std::move(environment));
        }
      });
  if (browser::Failed(result)) {
    // Still inside the handling of "create": the app hears of it before the reply.
    creating_ = false;
    ReportEnvironmentFailure(result);
  }
}

void WebViewHost::OnEnvironmentCreated(ResultCode result,
                                       std::shared_ptr<Environment> environment) {
  if (browser::Failed(result) || !environment) {
    creating_ = false;
    ReportEnvironmentFailure(result);
    return;
  }
  environment_ = std::move(environment);
  // A "create" while this one was under way may have changed them.
  environment_->SetRequestRules(CurrentRules());
  // Spell checking belongs to the environment, so the stored language is applied here and not with
  // the controller's settings.
  ApplyLanguage();
  const ResultCode started = environment_->CreateController(
      [this, alive = alive_.token()](ResultCode code, std::shared_ptr<Controller> controller) {
        if (!alive) {
          return;
        }
        // Cleared before the outcome is handled, because OnControllerCreated can lead back to
        // CreateWebView through OpenUrl.
        creating_ = false;
        if (!browser::Failed(code) && controller) {
          OnControllerCreated(std::move(controller));
        } else {
          ReportEnvironmentFailure(code);
        }
      });
  if (browser::Failed(started)) {
    creating_ = false;
    ReportEnvironmentFailure(started);
  }
}

void WebViewHost::OnControllerCreated(std::shared_ptr<Controller> controller) {
  controller_ = std::move(controller);
  webview_.reset();
  webview_ = controller_->GetWebView();
  if (!webview_) {
    // A controller without a view is of no use. Everything is dropped before the report, so that a
    // later "create" passes the controller_ test and starts afresh.
    controller_->Close();
    webview_.reset();
    controller_.reset();
    environment_.reset();
    ReportEnvironmentFailure(browser::kFail);
    return;
  }
  // The settings and the delegate come before the first navigation, so that it already runs under
  // them.
  ConfigureSettings();
  Attach();
  ApplyBackground();
  ApplyFindBarTexts();
  ApplyVisibility();
  // The browser is an overlay child and so already lies above the engine's view.
  for (const auto& script : scripts_) {
    webview_->AddScriptToExecuteOnDocumentCreated(script);
  }
  // Comes after the scripts are registered, since they run only in documents created from then on.
  StartNavigation();
  // controller_ is tested again because StartNavigation can end in DestroyWebView, which empties
  // it.
  if (controller_ && !covered_ && window_.IsForeground()) {
    controller_->MoveFocus(MoveFocusReason::Programmatic);
  }
}

void WebViewHost::ConfigureSettings() {
  browser::Settings* settings = webview_->GetSettings();
  if (settings == nullptr) {
    return;
  }
  settings->SetIsScriptEnabled(true);
  settings->SetIsWebMessageEnabled(true);
  settings->SetAreDefaultScriptDialogsEnabled(true);
  settings->SetAreDefaultContextMenusEnabled(true);
  settings->SetIsZoomControlEnabled(true);
  settings->SetIsStatusBarEnabled(false);
  settings->SetIsBuiltInErrorPageEnabled(false);
  settings->SetAreHostObjectsAllowed(false);
  settings->SetAreDevToolsEnabled(dev_tools_);
  if (!user_agent_suffix_.empty()) {
    // The suffix extends the existing agent: "Base" and "App/1" give "Base App/1". With an empty
    // current value nothing is set, as the suffix alone would replace the whole agent.
    const std::string current = settings->UserAgent();
    if (!current.empty()) {
      settings->SetUserAgent(current + " " + user_agent_suffix_);
    }
  }
  settings->SetAreBrowserAcceleratorKeysEnabled(true);
  settings->SetIsPasswordAutosaveEnabled(false);
  settings->SetIsGeneralAutofillEnabled(false);
  settings->SetIsReputationCheckingRequired(true);
}

// A closed browser raises nothing, and a retired one is detached before it is released.
void WebViewHost::Attach() {
  webview_->SetDelegate(this);
  webview_->AddObserver(this);
}

void WebViewHost::Detach() {
  if (webview_) {
    webview_->SetDelegate(nullptr);
    webview_->RemoveObserver(this);
  }
}

void WebViewHost::StartNavigation() {
  // A URL that arrived before the browser was ready wins over the home URL, and is cleared so that
  // it is used once.
  const std::string url = !pending_url_.empty() ? pending_url_ : home_url_;
  pending_url_.clear();
  if (clear_cache_) {
    // Cleared at most once per "create", whatever happens next.
    clear_cache_ = false;
    const ResultCode result =
        webview_->ClearDiskCache([this, alive = alive_.token(), url](ResultCode) {
          if (alive) {
            OpenUrl(url);
          }
        });
    // Clearing has started and its callback will navigate; going on would open the URL twice. If
    // it could not start, the page is opened without it.
    if (!browser::Failed(result)) {
      return;
    }
  }
  OpenUrl(url);
}

void WebViewHost::OpenUrl(const std::string& url) {
  if (url.empty()) {
    return;
  }
  if (needs_recreate_) {
    // Stored before the rebuild, as StartNavigation picks it up once the new browser is ready.
    // DestroyWebView must come first: CreateWebView returns at once while controller_ is set.
    pending_url_ = url;
    DestroyWebView();
    CreateWebView();
    return;
  }
  if (webview_) {
    webview_->Navigate(url);
    return;
  }
  pending_url_ = url;
}

void WebViewHost::DestroyWebView() {
  // Needs webview_ still in place, so it comes before the members are moved out.
  Detach();
  if (controller_) {
    controller_->Close();
  }
  // Moving leaves the members empty.
  RetiredBrowser retired{std::move(webview_), std::move(controller_), std::move(environment_)};
  // In the destructor alive_ is already revoked and the references go immediately; otherwise this
  // may be running inside one of the browser's own events, and the release waits for the main
  // loop.
  if (alive_.alive()) {
    ReleaseSoon(std::move(retired));
  } else {
    retired.Release();
  }
}

void WebViewHost::ApplyBackground() {
  if (controller_) {
    controller_->SetDefaultBackgroundColor(background_);
  }
}

void WebViewHost::ApplyFindBarTexts() {
  // The texts are optional: until "setFindBarTexts" has arrived the controller keeps its own.
  if (controller_ && find_bar_texts_) {
    controller_->SetFindBarTexts(*find_bar_texts_);
  }
}

// Until the app names its language (and for one without a dictionary) nothing is checked.
void WebViewHost::ApplyLanguage() {
  if (environment_) {
    environment_->SetSpellCheckingLanguage(language_);
  }
}

// Uses controller_ without a test, so callers must make sure that it is set.
void WebViewHost::ApplyVisibility() { controller_->SetIsVisible(!covered_ && !minimized_); }

// Sends the code as text, and sets missingRuntime only for kFileNotFound, so the app can tell an
// absent runtime from other failures.
void WebViewHost::ReportEnvironmentFailure(ResultCode result) {
  SendEvent("environmentFailed",
            EncodableMap{{EncodableValue("hresult"), EncodableValue(FormatResultCode(result))},
                         {EncodableValue("missingRuntime"),
                          EncodableValue(result == browser::kFileNotFound)}});
}

void WebViewHost::SendEvent(const std::string& name, EncodableMap arguments) {
  channel_->InvokeMethod(name, EncodableValue(std::move(arguments)));
}

UrlDisposition WebViewHost::ClassifyMainUrl(const std::string& url) const {
  // The host:: prefix is needed: inside the class the plain name finds this member and not the
  // free function.
  return host::ClassifyMainUrl(url, main_hosts_);
}

void WebViewHost::SetCovered(bool covered) {
  // Stored even without a browser; OnControllerCreated applies it through ApplyVisibility.
  covered_ = covered;
  if (!controller_) {
    return;
  }
  ApplyVisibility();
  // Focus moves only while the window is active, so covering or uncovering the page in the
  // background leaves it alone.
  if (!window_.IsForeground()) {
    return;
  }
  if (covered_) {
    window_.FocusView();
  } else {
    controller_->MoveFocus(MoveFocusReason::Programmatic);
  }
}

void WebViewHost::Activate() {
  if (window_.IsMinimized()) {
    window_.Restore();
  }
  window_.BringToFront();
  // Bringing the window to the front is a request that may not have taken effect yet, hence the
  // check before the focus moves.
  if (controller_ && !covered_ && window_.IsForeground()) {
    controller_->MoveFocus(MoveFocusReason::Programmatic);
  }
}

// Being minimised and being covered are kept apart, so restoring the window does not show a
// browser that is still covered.
void WebViewHost::OnParentResized(bool minimized) {
  minimized_ = minimized;
  if (controller_) {
    ApplyVisibility();
  }
}

// Returns false when there is no browser to focus or it is covered, so the caller can leave the
// focus elsewhere. Unlike Activate, it does not ask whether the window is active.
bool WebViewHost::FocusWebView() {
  if (!controller_ || covered_) {
    return false;
  }
  controller_->MoveFocus(MoveFocusReason::Programmatic);
  return true;
}

}  // namespace tilvesen::host
