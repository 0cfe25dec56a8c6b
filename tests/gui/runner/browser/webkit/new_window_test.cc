// New windows asked for by a page, clicked on the display with xdotool as a user would: each
// request reaches the delegate once, and the view neither opens a window nor loads anything for
// it. Runs alone on the display, since the click goes to the window under the pointer.
#include <glib.h>

#include <string>
#include <vector>

#include "gui/runner/browser/webkit/webkit_backend_fixture.h"

namespace tilvesen::browser {
namespace {

bool Click() {
  const char* argv[] = {"xdotool", "mousemove", "200", "200", "click", "1", nullptr};
  int status = 0;
  return g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                      nullptr, &status, nullptr) &&
         g_spawn_check_wait_status(status, nullptr);
}

// Fills the page with `element`, which the click lands on.
std::string Cover(const std::string& element) {
  return "{ document.body.innerHTML = '';"
         "const hit = " + element + ";"
         "hit.style.cssText = 'position:fixed;left:0;top:0;width:100%;height:100%;display:block;margin:0';"
         "hit.textContent = 'open';"
         "document.body.appendChild(hit);"
         "window.chrome.webview.postMessage('covered'); }";
}

class NewWindowTest : public WebKitBackendTest {
 protected:
  // Runs `script` in the page and waits for what it posts: everything the page sent before has
  // been handled by then.
  bool RunAndWaitForPost(const std::string& script) {
    const std::size_t before = messages_.size();
    web_view_->ExecuteScript(script);
    return RunUntil([&] { return messages_.size() > before; });
  }
};

TEST_F(NewWindowTest, EachRequestIsAskedOnceAndOpensNothing) {
  pages_["/opener"] = {200, "<html><body style='margin:0'>opener</body></html>"};
  pages_["/landed"] = {200, "landed"};
  const std::string opener = Url("/opener");
  web_view_->Navigate(opener);
  ASSERT_TRUE(WaitForCompletions(1));
  ASSERT_TRUE(RunUntil([&] { return gtk_window_is_active(window_); }));

  // What the page does with a click on the element covering it, for a target address T.
  struct Source {
    const char* name;
    std::string (*element)(const std::string& target);
    // The engine itself refuses a link or form from a web page to a local file, before asking.
    bool asks_for_files;
    // What the engine adds to a mail address: a posted form's (empty) body.
    const char* mail_suffix;
  };
  const Source sources[] = {
      {"window.open from a click handler",
       [](const std::string& t) {
         return "(() => { const b = document.createElement('button');"
                " b.onclick = () => window.open('" + t + "'); return b; })()";
       },
       true, ""},
      {"window.open from a timer the click set",
       [](const std::string& t) {
         return "(() => { const b = document.createElement('button');"
                " b.onclick = () => setTimeout(() => window.open('" + t + "'), 100); return b; })()";
       },
       true, ""},
      {"a link with target=_blank",
       [](const std::string& t) {
         return "(() => { const a = document.createElement('a'); a.target = '_blank';"
                " a.href = '" + t + "'; return a; })()";
       },
       false, ""},
      {"a form with target=_blank",
       [](const std::string& t) {
         return "(() => { const f = document.createElement('form'); f.id = 'form';"
                " f.target = '_blank'; f.method = 'post'; f.action = '" + t + "';"
                " document.body.appendChild(f); const b = document.createElement('button');"
                " b.type = 'submit'; b.setAttribute('form', 'form'); return b; })()";
       },
       false, "?body="},
  };
  const std::string file = "file:///etc/hostname";
  const std::string mail = "mailto:someone@example.com";
  const std::string targets[] = {Url("/landed"), "https://elsewhere.example/page", mail, file};
  for (const Source& source : sources) {
    for (const std::string& target : targets) {
      SCOPED_TRACE(std::string(source.name) + " to " + target);
      const bool asks = target != file || source.asks_for_files;
      const std::size_t asked = new_windows_.size();
      const std::size_t navigations = main_starts_.size();
      const std::size_t completions = completions_.size();
      ASSERT_TRUE(RunAndWaitForPost(Cover(source.element(target))));
      ASSERT_TRUE(Click());
      if (asks) {
        ASSERT_TRUE(RunUntil([&] { return new_windows_.size() > asked; }));
      }
      // A click handler's timer has run by the time the page answers after it.
      ASSERT_TRUE(RunAndWaitForPost("setTimeout(() => window.chrome.webview.postMessage(location.href), 300);"));
      EXPECT_EQ(messages_.back().json, "\"" + opener + "\"");
      ASSERT_EQ(new_windows_.size(), asked + (asks ? 1 : 0));
      if (asks) {
        EXPECT_EQ(new_windows_.back(), target == mail ? target + source.mail_suffix : target);
      }
      EXPECT_EQ(main_starts_.size(), navigations);
      EXPECT_EQ(completions_.size(), completions);
      EXPECT_EQ(web_view_->Source(), opener);
    }
  }
  EXPECT_EQ(std::count(requests_.begin(), requests_.end(), "/landed"), 0);
}

}  // namespace
}  // namespace tilvesen::browser
