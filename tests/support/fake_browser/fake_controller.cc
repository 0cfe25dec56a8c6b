/*
 * Keeps what the host last set, or a list for focus moves and notices, for tests to read directly,
 * and adds a line to the shared log so that the order across all fakes can be checked.
 */
#include "support/fake_browser/fake_controller.h"

#include <cstdio>
#include <string>
#include <utility>

namespace tilvesen::browser::fake {

FakeController::FakeController(std::shared_ptr<CallLog> log, std::shared_ptr<FakeWebView> web_view)
    : log_(std::move(log)), web_view_(std::move(web_view)) {}

void FakeController::SetIsVisible(bool value) {
  visible = value;
  log_->push_back(std::string("SetIsVisible ") + (value ? "true" : "false"));
}

void FakeController::SetBounds(const Rect& value) {
  bounds = value;
  log_->push_back("SetBounds " + std::to_string(value.x) + "," + std::to_string(value.y) + " " +
                  std::to_string(value.width) + "x" + std::to_string(value.height));
}

void FakeController::MoveFocus(MoveFocusReason reason) {
  focus_moves.push_back(reason);
  log_->push_back("MoveFocus " + std::to_string(static_cast<int>(reason)));
}

void FakeController::SetDefaultBackgroundColor(Color color) {
  background = color;
  char text[32];
  // Alpha comes first, two hex digits for each part: a=255, r=16, g=0, b=0 is logged as FF100000.
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X", color.a, color.r, color.g, color.b);
  log_->push_back(std::string("SetDefaultBackgroundColor ") + text);
}

void FakeController::SetFindBarTexts(const FindBarTexts& texts) {
  find_bar_texts = texts;
  log_->push_back("SetFindBarTexts " + texts.placeholder);
}

void FakeController::ShowNotice(const std::string& text) {
  notices.push_back(text);
  log_->push_back("ShowNotice " + text);
}

void FakeController::Close() {
  closed = true;
  log_->push_back("Close");
}

// Plays the part of the page giving up the focus. Without a web view nobody is asked, and the args
// come back as built from the reason.
MoveFocusRequestedArgs FakeController::RaiseMoveFocusRequested(MoveFocusReason reason) {
  MoveFocusRequestedArgs args{reason};
  if (web_view_) {
    web_view_->events().MoveFocusRequested(args);
  }
  return args;
}

}  // namespace tilvesen::browser::fake
