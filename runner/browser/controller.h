// The browser placed in the window. The focus leaving the page is asked of the web view's delegate.
#pragma once

#include <memory>
#include <string>

#include "browser/browser_types.h"
#include "browser/web_view.h"

namespace tilvesen::browser {

class Controller {
 public:
  virtual ~Controller() = default;

  virtual std::shared_ptr<WebView> GetWebView() = 0;  // null when there is none
  virtual void SetIsVisible(bool visible) = 0;
  // In the coordinates of the area the browser is placed in.
  virtual void SetBounds(const Rect& bounds) = 0;
  virtual void MoveFocus(MoveFocusReason reason) = 0;
  virtual void SetDefaultBackgroundColor(Color color) = 0;
  // Until the texts are set no find bar is offered: Ctrl+F stays the page's.
  virtual void SetFindBarTexts(const FindBarTexts& texts) = 0;
  // A short notice over the page for a while; shown only while the browser is.
  virtual void ShowNotice(const std::string& text) = 0;
  // Removes the browser from the window; no event is raised afterwards.
  virtual void Close() = 0;
};

}  // namespace tilvesen::browser
