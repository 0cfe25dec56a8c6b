#pragma once

#include <string>
#include <string_view>

namespace tilvesen {

// The scripts the app gives the page. The names they define (window.flutter_inappwebview with its
// callHandler, __TILVESEN_EMBEDDED_APP__, __TILVESEN_APP_GOOGLE_SIGN_IN__, __tilvesenPageState, the
// event "flutterInAppWebViewPlatformReady", the element "tilvesen-app-announcer") are what the
// service's pages rely on. The two injected ones act only on the service's two main origins; each
// captures the built-ins it uses at document start, so a page that replaces them later cannot make
// it throw.
class PageScripts {
 public:
  // The request/response bridge over window.chrome.webview; first of the two injected scripts.
  static const std::string& bridge();
  // Reports the root element's theme class and lang through "pageState" when they change; second.
  static const std::string& pageState();
  // Clears the live region and fills it with `text` 100 ms later, in whatever document is shown.
  static std::string announcer(std::string_view text);
};

}  // namespace tilvesen
