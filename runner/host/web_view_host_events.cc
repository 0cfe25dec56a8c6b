// The host as the browser's delegate and observer: the navigation policy of url_rules.h applied
// to every verdict, and the browser's reports passed on to the app.
#include "host/web_view_host.h"

namespace tilvesen::host {
namespace {

using browser::MoveFocusReason;
using engine::EncodableMap;
using engine::EncodableValue;

// The same URL with the scheme "http", in whatever case, replaced by "https".
std::string UpgradedUrl(const std::string& url) { return "https" + url.substr(4); }

}  // namespace

// Only the Allow verdict leaves args.cancel untouched; the other three set it, so a new
// disposition needs its own case here and in OnNewWindowRequested.
void WebViewHost::OnNavigationStarting(browser::NavigationStartingArgs& args) {
  const std::string uri = args.uri;
  switch (ClassifyMainUrl(uri)) {
    case UrlDisposition::Allow:
      return;  // reported as started (OnLoadStarted)
    case UrlDisposition::UpgradeToHttps:
      args.cancel = true;
      // The http load is cancelled and a fresh one requested: the four characters "HTTP", say,
      // give way to "https", and everything from the colon on is kept.
      OpenUrl(UpgradedUrl(uri));
      return;
    case UrlDisposition::OpenExternally:
      args.cancel = true;
      SendEvent("openExternal",
                EncodableMap{{EncodableValue("url"), EncodableValue(ToValidUtf8(uri))}});
      return;
    case UrlDisposition::Block:
      args.cancel = true;
      return;
  }
}

// Frames are judged against frame_hosts_ and have two outcomes only: a refused address is
// cancelled with no upgrade, no external opening and no event to the app.
void WebViewHost::OnFrameNavigationStarting(browser::NavigationStartingArgs& args) {
  if (!IsAllowedFrameUrl(args.uri, frame_hosts_)) {
    args.cancel = true;
  }
}

void WebViewHost::OnLoadStarted(const std::string& uri) {
  SendEvent("loadStarted", EncodableMap{{EncodableValue("url"), EncodableValue(ToValidUtf8(uri))}});
}

void WebViewHost::OnLoadFinished(int32_t http_status_code) {
  // Unknown merely fills the status field on success, so the app has to read "success" before
  // "webErrorStatus".
  SendLoadFinished(true, browser::WebErrorStatus::Unknown, http_status_code);
}

void WebViewHost::OnLoadFailed(browser::WebErrorStatus status, int32_t http_status_code) {
  SendLoadFinished(false, status, http_status_code);
}

void WebViewHost::SendLoadFinished(bool success, browser::WebErrorStatus status,
                                   int32_t http_status_code) {
  // Neither report carries an address, so it is read from the browser at this moment; with no
  // webview_ the event still goes out, with an empty "url".
  const std::string source = webview_ ? webview_->Source() : std::string();
  SendEvent("loadFinished",
            EncodableMap{
                {EncodableValue("url"), EncodableValue(ToValidUtf8(source))},
                {EncodableValue("success"), EncodableValue(success)},
                {EncodableValue("webErrorStatus"), EncodableValue(static_cast<int32_t>(status))},
                {EncodableValue("httpStatusCode"), EncodableValue(http_status_code)},
            });
}

void WebViewHost::OnNewWindowRequested(browser::NewWindowRequestedArgs& args) {
  const std::string uri = args.uri;
  // No second window is ever opened.
  args.handled = true;
  // With the request already marked handled, a verdict only decides what happens instead: Allow
  // and UpgradeToHttps load the target through OpenUrl, and Block drops it silently.
  switch (ClassifyMainUrl(uri)) {
    case UrlDisposition::Allow:
      OpenUrl(uri);
      return;
    case UrlDisposition::UpgradeToHttps:
      OpenUrl(UpgradedUrl(uri));
      return;
    case UrlDisposition::OpenExternally:
      SendEvent("openExternal",
                EncodableMap{{EncodableValue("url"), EncodableValue(ToValidUtf8(uri))}});
      return;
    case UrlDisposition::Block:
      return;
  }
}

void WebViewHost::OnPermissionRequested(browser::PermissionRequestedArgs& args) {
  const bool media = args.kind == browser::PermissionKind::Microphone ||
                     args.kind == browser::PermissionKind::Camera;
  // The state is written in every case. Other kinds are denied even to an allowed page, and a page
  // classed UpgradeToHttps is denied the microphone and camera too.
  args.state = media && ClassifyMainUrl(args.uri) == UrlDisposition::Allow
                   ? browser::PermissionState::Allow
                   : browser::PermissionState::Deny;
}

void WebViewHost::OnWebMessageReceived(const browser::WebMessageReceivedArgs& args) {
  // The sender's address must itself be classed Allow; messages from other pages are dropped
  // without an answer.
  if (ClassifyMainUrl(args.source) != UrlDisposition::Allow) {
    return;
  }
  // The limit is inclusive: 1,048,576 units pass, one more and the whole message is dropped, not
  // cut short.
  if (Utf16Length(args.json) > kMaxWebMessageUnits) {
    return;
  }
  SendEvent("webMessage",
            EncodableMap{{EncodableValue("json"), EncodableValue(ToValidUtf8(args.json))}});
}

void WebViewHost::OnProcessFailed(const browser::ProcessFailedArgs& args) {
  const auto kind = static_cast<int32_t>(args.kind);
  // Frame, utility, GPU and other helper processes do not concern the app.
  if (kind < 0 || kind > 2) {
    return;
  }
  if (args.kind == browser::ProcessFailedKind::BrowserProcessExited) {
    // Set before the event is sent, so that whatever the event leads to already finds the flag
    // raised. The other forwarded kinds leave it alone.
    needs_recreate_ = true;
  }
  SendEvent("processFailed", EncodableMap{{EncodableValue("kind"), EncodableValue(kind)}});
}

void WebViewHost::OnDownloadCompleted(const browser::DownloadCompletedArgs& args) {
  // Unsaved downloads are reported as well, with "success" false.
  SendEvent(
      "downloadFinished",
      EncodableMap{{EncodableValue("fileName"), EncodableValue(ToValidUtf8(args.file_name))},
                   {EncodableValue("folderName"), EncodableValue(ToValidUtf8(args.folder_name))},
                   {EncodableValue("success"), EncodableValue(args.saved)}});
}

void WebViewHost::OnMoveFocusRequested(browser::MoveFocusRequestedArgs& args) {
  // Keep the focus cycling inside the page instead of reaching the view behind it.
  args.handled = true;
  if (!controller_) {
    return;
  }
  // Any reason other than Previous moves the focus forward.
  controller_->MoveFocus(args.reason == MoveFocusReason::Previous ? MoveFocusReason::Previous
                                                                  : MoveFocusReason::Next);
}

}  // namespace tilvesen::host
