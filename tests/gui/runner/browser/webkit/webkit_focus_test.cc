// Tab and Shift+Tab typed on the keyboard keep the focus inside the page: the backend reports the
// focus leaving after the last (before the first) element, and moving it back in lands on the
// first (last) element. Runs alone on the display, since the keys go to the window under the pointer.
#include <glib.h>

#include "gui/runner/browser/webkit/webkit_backend_fixture.h"

namespace tilvesen::browser {
namespace {

bool Type(const char* keys) {
  const char* argv[] = {"xdotool", "mousemove", "200", "200", "key", "--delay", "50", keys, nullptr};
  int status = 0;
  return g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                      nullptr, &status, nullptr) &&
         g_spawn_check_wait_status(status, nullptr);
}

class WebKitFocusTest : public WebKitBackendTest {};

TEST_F(WebKitFocusTest, TabCyclesWithinThePage) {
  pages_["/form"] = {200,
                     "<html><body>"
                     "<button id=a>A</button><button id=b>B</button><button id=c>C</button>"
                     "<script>for (const b of document.querySelectorAll('button')) {"
                     "  b.addEventListener('focus', () => window.chrome.webview.postMessage(b.id)); }"
                     "window.chrome.webview.postMessage('ready');</script>"
                     "</body></html>"};
  std::vector<MoveFocusReason> leaving;
  // What the host does: keep the request and move the focus back in from the other end.
  focus_leaving_ = [&](MoveFocusRequestedArgs& args) {
    leaving.push_back(args.reason);
    args.handled = true;
    controller_->MoveFocus(args.reason == MoveFocusReason::Previous ? MoveFocusReason::Previous
                                                                     : MoveFocusReason::Next);
  };
  auto focused = [&] { return messages_.empty() ? std::string() : messages_.back().json; };

  web_view_->Navigate(Url("/form"));
  ASSERT_TRUE(RunUntil([&] { return focused() == "\"ready\""; }));
  ASSERT_TRUE(RunUntil([&] { return gtk_window_is_active(window_); }));
  controller_->MoveFocus(MoveFocusReason::Previous);
  ASSERT_TRUE(RunUntil([&] { return focused() == "\"c\""; })) << focused();

  ASSERT_TRUE(Type("Tab"));
  ASSERT_TRUE(RunUntil([&] { return focused() == "\"a\""; })) << focused();
  EXPECT_EQ(leaving, std::vector<MoveFocusReason>{MoveFocusReason::Next});

  ASSERT_TRUE(Type("Tab"));
  ASSERT_TRUE(RunUntil([&] { return focused() == "\"b\""; })) << focused();

  ASSERT_TRUE(Type("shift+Tab"));
  ASSERT_TRUE(RunUntil([&] { return focused() == "\"a\""; })) << focused();
  ASSERT_TRUE(Type("shift+Tab"));
  ASSERT_TRUE(RunUntil([&] { return focused() == "\"c\""; })) << focused();
  EXPECT_EQ(leaving, (std::vector<MoveFocusReason>{MoveFocusReason::Next, MoveFocusReason::Previous}));
}

}  // namespace
}  // namespace tilvesen::browser
