// A controller that records placement, visibility, focus and background; the focus leaving the
// page is asked of its web view's delegate, as in the real browser.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "browser/controller.h"
#include "support/fake_browser/call_log.h"
#include "support/fake_browser/fake_web_view.h"

namespace tilvesen::browser::fake {

class FakeController : public Controller {
 public:
  FakeController(std::shared_ptr<CallLog> log, std::shared_ptr<FakeWebView> web_view);

  std::shared_ptr<WebView> GetWebView() override { return web_view_; }
  void SetIsVisible(bool visible) override;
  void SetBounds(const Rect& bounds) override;
  void MoveFocus(MoveFocusReason reason) override;
  void SetDefaultBackgroundColor(Color color) override;
  void SetFindBarTexts(const FindBarTexts& texts) override;
  void ShowNotice(const std::string& text) override;
  void Close() override;

  MoveFocusRequestedArgs RaiseMoveFocusRequested(MoveFocusReason reason);
  FakeWebView* web_view() const { return web_view_.get(); }

  std::optional<bool> visible;
  std::optional<Rect> bounds;
  std::optional<Color> background;
  std::optional<FindBarTexts> find_bar_texts;
  std::vector<std::string> notices;
  std::vector<MoveFocusReason> focus_moves;
  bool closed = false;

 private:
  std::shared_ptr<CallLog> log_;
  std::shared_ptr<FakeWebView> web_view_;
};

}  // namespace tilvesen::browser::fake
