// The WebKitGTK backend against a real engine and a loopback HTTP server.
#include "gui/runner/browser/webkit/webkit_backend_fixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "browser/webkit/page_message_shim.h"

namespace tilvesen::browser {
namespace {

// The plain case the other tests depart from: one Navigate gives one main-frame start, one
// successful completion with the server's status, and a Source equal to the address asked for. A
// load that met no error reports WebErrorStatus::Unknown, so that value here means nothing went
// wrong.
TEST_F(WebKitBackendTest, PageLoadsWithStatus200) {
  pages_["/page"] = {200, "<html><body>hello</body></html>"};
  web_view_->Navigate(Url("/page"));
  // Waits are asserted rather than expected, here and below: the checks that follow index into
  // completions_ or messages_, which would be out of range if nothing had arrived.
  ASSERT_TRUE(WaitForCompletions(1));
  EXPECT_EQ(main_starts_, std::vector<std::string>{Url("/page")});
  EXPECT_TRUE(completions_[0].is_success);
  EXPECT_EQ(completions_[0].web_error_status, WebErrorStatus::Unknown);
  EXPECT_EQ(completions_[0].http_status_code, 200);
  EXPECT_EQ(web_view_->Source(), Url("/page"));
}

// The engine started before the environment was asked for, as the app's host has it.
class PreparedBrowserTest : public WebKitBackendTest {
 protected:
  // The choice is made by the fixture's type because a test body starts after its fixture has been
  // set up, too late to change how the engine was started.
  bool PrepareFirst() const override { return true; }
};

TEST_F(PreparedBrowserTest, TheFirstPageLoadsInThePreparedProcessWithNothingBeforeIt) {
  // What started the process has long been decided by now, and none of it was seen or sent.
  RunUntil([] { return false; }, 500);
  // The predicate above never turns true, so RunUntil just keeps the loop turning for its 500 ms.
  // Tests below use the same form wherever something must be shown not to happen: late events get
  // their chance to be recorded before the records are checked.
  EXPECT_TRUE(requests_.empty());
  EXPECT_TRUE(main_starts_.empty());
  EXPECT_TRUE(completions_.empty());
  EXPECT_TRUE(process_failures_.empty());
  pages_["/a"] = {200, "<html><body>a</body></html>"};
  pages_["/b"] = {200, "<html><body>b</body></html>"};
  web_view_->Navigate(Url("/a"));
  ASSERT_TRUE(WaitForCompletions(1));
  EXPECT_TRUE(completions_[0].is_success);
  EXPECT_EQ(main_starts_, std::vector<std::string>{Url("/a")});
  // An exact count, since a page loaded once for the preparation and again for the app would still
  // look like a good load but would have asked the server twice.
  EXPECT_EQ(std::count(requests_.begin(), requests_.end(), "/a"), 1);
  EXPECT_EQ(web_view_->Source(), Url("/a"));
  // Nothing to go back to, and no second process for the page.
  EXPECT_FALSE(web_view_->CanGoBack());
  EXPECT_EQ(WebProcesses(), 1);
  web_view_->Navigate(Url("/b"));
  ASSERT_TRUE(WaitForCompletions(2));
  EXPECT_TRUE(completions_[1].is_success);
  // Together with the check after the first page, this pins the history: going back is impossible
  // after /a and possible after /b. An entry left over from starting the engine would have made it
  // possible one page too early.
  EXPECT_TRUE(web_view_->CanGoBack());
  EXPECT_EQ(completions_.size(), 2u);
}

// No page is registered under this path, so the server answers 404. Success says that an answer
// arrived and its document was shown, not that the status was a good one; callers have to look at
// http_status_code for that.
TEST_F(WebKitBackendTest, NotFoundIsASuccessWith404) {
  web_view_->Navigate(Url("/nowhere"));
  ASSERT_TRUE(WaitForCompletions(1));
  EXPECT_TRUE(completions_[0].is_success);
  EXPECT_EQ(completions_[0].http_status_code, 404);
}

TEST_F(WebKitBackendTest, RefusedConnectionIsCannotConnect) {
  // A port that was just free: bind, read it, close.
  GSocket* socket = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM,
                                 G_SOCKET_PROTOCOL_TCP, nullptr);
  g_autoptr(GInetAddress) loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  // Port 0 lets the system choose a free port, which is why the bound address has to be read back
  // afterwards to learn the number.
  g_autoptr(GSocketAddress) any = g_inet_socket_address_new(loopback, 0);
  ASSERT_TRUE(g_socket_bind(socket, any, TRUE, nullptr));
  g_autoptr(GSocketAddress) bound = g_socket_get_local_address(socket, nullptr);
  const guint16 closed_port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
  // Nothing ever listens on this port, so the connection is refused at once instead of running
  // into a timeout.
  g_socket_close(socket, nullptr);
  g_object_unref(socket);

  web_view_->Navigate("http://127.0.0.1:" + std::to_string(closed_port) + "/");
  ASSERT_TRUE(WaitForCompletions(1));
  EXPECT_FALSE(completions_[0].is_success);
  EXPECT_EQ(completions_[0].web_error_status, WebErrorStatus::CannotConnect);
  // No HTTP answer ever arrived, so there is no status to report and the field is 0.
  EXPECT_EQ(completions_[0].http_status_code, 0);
}

TEST_F(WebKitBackendTest, UnresolvableHostIsHostNameNotResolved) {
  // The .invalid top-level domain is reserved for names that must not resolve, so the lookup fails
  // without depending on what some real domain does.
  web_view_->Navigate("http://no-such-host.invalid/");
  ASSERT_TRUE(WaitForCompletions(1));
  EXPECT_FALSE(completions_[0].is_success);
  EXPECT_EQ(completions_[0].web_error_status, WebErrorStatus::HostNameNotResolved);
  // The failed document stays the one reported, so that it can be named and retried.
  EXPECT_EQ(web_view_->Source(), "http://no-such-host.invalid/");
}

TEST_F(WebKitBackendTest, FrameNavigationsAreReportedAsFrames) {
  // Four ways for a frame to get a document: an address in the markup, a redirect on the way (/hop
  // to /landed), an address set later by the top page's script, and a link clicked inside the
  // frame itself. Each has to be reported as a frame start and none as a main one.
  pages_["/top"] = {200,
                    "<html><body><iframe src='/frame'></iframe>"
                    "<iframe src='/hop'></iframe>"
                    "<iframe id=late></iframe>"
                    "<script>setTimeout(() => { late.src = '/late'; }, 200);</script>"
                    "</body></html>"};
  pages_["/frame"] = {200, "<html><body>frame<a id=a href='/inner'>in</a>"
                           "<script>setTimeout(() => a.click(), 100);</script></body></html>"};
  pages_["/inner"] = {200, "inner"};
  pages_["/late"] = {200, "late"};
  pages_["/landed"] = {200, "landed"};
  // libsoup gives a request to the handler with the longest matching path, so /hop is answered
  // here with a redirect.
  soup_server_add_handler(
      server_.get(), "/hop",
      [](SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer) {
        soup_server_message_set_redirect(message, 302, "/landed");
      },
      nullptr, nullptr);
  web_view_->Navigate(Url("/top"));
  ASSERT_TRUE(RunUntil([&] {
    auto has = [&](const std::string& path) {
      return std::find(frame_starts_.begin(), frame_starts_.end(), Url(path)) !=
             frame_starts_.end();
    };
    // The redirect is looked for by its target, /landed: the step after the redirect has to be
    // reported as well, not just the address the frame was given.
    return has("/frame") && has("/inner") && has("/late") && has("/landed");
  }));
  // All four starts are in by now; the extra time is for a main-frame start or a second completion
  // that should not come.
  RunUntil([] { return false; }, 300);
  EXPECT_EQ(main_starts_, std::vector<std::string>{Url("/top")});
  for (const auto& uri : frame_starts_) {
    EXPECT_NE(uri, Url("/top"));
  }
  EXPECT_EQ(completions_.size(), 1u);
}

TEST_F(WebKitBackendTest, CancelledFrameNeverShowsItsDocument) {
  // The frame has the same origin as the page, so the page may read its text. The message is
  // posted whatever the outcome: text starts as 'blocked' and the catch covers a frame without a
  // readable document, so the wait below ends either way.
  pages_["/top"] = {200,
                    "<html><body><iframe id=f src='/secret'></iframe><script>"
                    "setTimeout(() => { let text = 'blocked';"
                    "  try { text = f.contentDocument.body.textContent; } catch (e) {}"
                    "  window.chrome.webview.postMessage(text); }, 700);"
                    "</script></body></html>"};
  pages_["/secret"] = {200, "<html><body>secret</body></html>"};
  cancel_frame_ = [&](const std::string& uri) { return uri == Url("/secret"); };
  web_view_->Navigate(Url("/top"));
  ASSERT_TRUE(RunUntil([&] { return !messages_.empty(); }));
  // What the page finds in place of the cancelled document is left open, an empty text or
  // 'blocked'; the one thing ruled out is the frame's own text. A posted string arrives as JSON,
  // hence the quotes inside the literal.
  EXPECT_NE(messages_[0].json, "\"secret\"");
}

TEST_F(WebKitBackendTest, CancelledMainNavigationCompletesAsCancelled) {
  pages_["/page"] = {200, "page"};
  cancel_main_ = [&](const std::string& uri) { return uri == Url("/page"); };
  web_view_->Navigate(Url("/page"));
  ASSERT_TRUE(WaitForCompletions(1));
  EXPECT_FALSE(completions_[0].is_success);
  EXPECT_EQ(completions_[0].web_error_status, WebErrorStatus::OperationCanceled);
  // The decision comes before the request: a cancelled navigation still completes, as cancelled,
  // but the server never hears of it.
  EXPECT_TRUE(requests_.empty());
}

TEST_F(WebKitBackendTest, PageInitiatedMainNavigationIsJudgedAndCanBeCancelled) {
  // The click comes from the page's script after 100 ms, so this navigation starts without any
  // call to Navigate and still has to pass cancel_main_.
  pages_["/first"] = {200, "<html><body><a id=a href='/second'>go</a>"
                           "<script>setTimeout(() => a.click(), 100);</script></body></html>"};
  pages_["/second"] = {200, "second"};
  cancel_main_ = [&](const std::string& uri) { return uri == Url("/second"); };
  web_view_->Navigate(Url("/first"));
  // The first completion is that of /first, which is allowed; the second is that of the cancelled
  // click.
  ASSERT_TRUE(WaitForCompletions(2));
  EXPECT_EQ(main_starts_, (std::vector<std::string>{Url("/first"), Url("/second")}));
  EXPECT_FALSE(completions_[1].is_success);
  EXPECT_EQ(completions_[1].web_error_status, WebErrorStatus::OperationCanceled);
  RunUntil([] { return false; }, 200);
  // Cancelling leaves the old document in place, so Source stays with it. This differs from a load
  // that fails on the network, where the failed address is the one reported.
  EXPECT_EQ(web_view_->Source(), Url("/first"));
  EXPECT_TRUE(frame_starts_.empty());
}

TEST_F(WebKitBackendTest, RedirectStepsAreJudgedAsMainFrame) {
  pages_["/landed"] = {200, "landed"};
  soup_server_add_handler(
      server_.get(), "/hop",
      [](SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer) {
        soup_server_message_set_redirect(message, 302, "/landed");
      },
      nullptr, nullptr);
  // The first step, /hop, is let through and just the redirect's target is refused, so the test
  // shows that each step is judged by its own address.
  cancel_main_ = [&](const std::string& uri) { return uri == Url("/landed"); };
  web_view_->Navigate(Url("/hop"));
  ASSERT_TRUE(WaitForCompletions(1));
  // Two starts but one completion: a redirect is a further step of the same navigation, not a new
  // one.
  EXPECT_EQ(main_starts_, (std::vector<std::string>{Url("/hop"), Url("/landed")}));
  EXPECT_FALSE(completions_[0].is_success);
  EXPECT_EQ(completions_[0].web_error_status, WebErrorStatus::OperationCanceled);
  // The target is judged before the engine follows the redirect, so a refused one is never
  // fetched.
  EXPECT_EQ(std::count(requests_.begin(), requests_.end(), "/landed"), 0);
}

// An about: document makes no request, so nothing but the engine's decision can keep it from
// replacing the page: whatever asks for one, the page stays, and nothing is reported.
TEST_F(WebKitBackendTest, NoWayToAnAboutDocumentReplacesThePage) {
  // The frame is there for the case in which a frame moves the top document; its script runs
  // through frames[0].
  pages_["/page"] = {200, "<html><body>page<iframe src='/frame'></iframe></body></html>"};
  pages_["/frame"] = {200, "frame"};
  const std::string page = Url("/page");
  web_view_->Navigate(page);
  ASSERT_TRUE(WaitForCompletions(1));
  const struct {
    const char* name;
    const char* script;
  } cases[] = {
      {"location", "location = 'about:blank';"},
      {"link", "const a = document.createElement('a'); a.href = 'about:blank#top';"
               "document.body.appendChild(a); a.click();"},
      {"meta refresh", "const m = document.createElement('meta'); m.httpEquiv = 'refresh';"
                       "m.content = '0;url=about:blank?x'; document.head.appendChild(m);"},
      {"window.open into itself", "window.open('about:blank', '_self');"},
      {"a frame moving the top", "frames[0].eval(\"top.location = 'about:blank'\");"},
      {"capitals", "location = 'ABOUT:BLANK';"},
  };
  // The cases run one after another in the same document, which is possible because each is
  // refused. The counts are taken afresh in each round, so that a message left from an earlier
  // case cannot satisfy the wait.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t messages = messages_.size();
    const std::size_t completions = completions_.size();
    // The braces give each script a scope of its own. Without them, its const names would stay
    // declared in the page for the scripts that follow.
    web_view_->ExecuteScript(std::string("{") + c.script + "}");
    // The probe runs on the page's own timer, 300 ms after the attempt. Had the page been
    // replaced, the timer would have gone with it and no message would come; had the address
    // changed, the message would carry the new one.
    web_view_->ExecuteScript("setTimeout(() => window.chrome.webview.postMessage(location.href), 300);");
    ASSERT_TRUE(RunUntil([&] { return messages_.size() > messages; }));
    EXPECT_EQ(messages_.back().json, "\"" + page + "\"");
    EXPECT_EQ(web_view_->Source(), page);
    EXPECT_EQ(completions_.size(), completions);
  }
  // Handed one, the view ends the load as refused.
  web_view_->Navigate("about:blank");
  // Attempts made by the page added no completion, so the one from the first load is still the
  // only one, and this is the second. A Navigate from the app does get its answer, because the
  // caller waits for it.
  ASSERT_TRUE(WaitForCompletions(2));
  EXPECT_FALSE(completions_[1].is_success);
  EXPECT_EQ(completions_[1].web_error_status, WebErrorStatus::OperationCanceled);
  EXPECT_EQ(web_view_->Source(), page);
  // None of the about: addresses was put to the main-frame start handler, neither the page's nor
  // the app's.
  EXPECT_EQ(main_starts_, std::vector<std::string>{page});
}

// The refusal above cannot tell frames from the top document; a new frame still gets its empty
// document (it has it from the start), and srcdoc frames load.
TEST_F(WebKitBackendTest, NewFramesStillOpenTheirEmptyDocuments) {
  pages_["/page"] = {200, "<html><body>page</body></html>"};
  web_view_->Navigate(Url("/page"));
  ASSERT_TRUE(WaitForCompletions(1));
  // Three frames: one without an address, one with about:blank, one with srcdoc. The load listener
  // is added before the frame is attached, since a frame with an empty document can fire load
  // during appendChild and the promise would then never resolve. Writing into the second frame
  // shows that the page may use its document.
  web_view_->ExecuteScript(
      "{ const frames = [document.createElement('iframe'), document.createElement('iframe'),"
      "    document.createElement('iframe')];"
      "  frames[1].src = 'about:blank'; frames[2].srcdoc = '<p>from srcdoc</p>';"
      "  const loads = frames.map((f) => {"
      "    const loaded = new Promise((done) => f.addEventListener('load', done, {once: true}));"
      "    document.body.appendChild(f); return loaded; });"
      "  Promise.all(loads).then(() => {"
      "    frames[1].contentDocument.body.textContent = 'written';"
      "    window.chrome.webview.postMessage(frames.map((f) =>"
      "      f.contentDocument.URL + ' ' + f.contentDocument.body.textContent).join('|')); }); }");
  ASSERT_TRUE(RunUntil([&] { return !messages_.empty(); }));
  // Each entry is the frame's address, a space and its text. The first frame has no text, so its
  // entry ends in the space: "about:blank " before the first bar.
  EXPECT_EQ(messages_[0].json, "\"about:blank |about:blank written|about:srcdoc from srcdoc\"");
}

TEST_F(WebKitBackendTest, TopFrameMessageArrivesWithTheTopDocumentAddress) {
  // Both messages are posted while the document is still being parsed, so chrome.webview has to be
  // in place before the page's first script runs.
  pages_["/top"] = {200, "<html><body><script>"
                         "window.chrome.webview.postMessage({hello: 'world'});"
                         "window.chrome.webview.postMessage('text');"
                         "</script></body></html>"};
  web_view_->Navigate(Url("/top"));
  ASSERT_TRUE(RunUntil([&] { return messages_.size() >= 2; }));
  EXPECT_EQ(messages_[0].source, Url("/top"));
  // An object arrives as compact JSON and a string as a quoted one, so the app can tell the text
  // '{}' from an empty object.
  EXPECT_EQ(messages_[0].json, "{\"hello\":\"world\"}");
  EXPECT_EQ(messages_[1].json, "\"text\"");
}

TEST_F(WebKitBackendTest, FramesCannotPostToTheApp) {
  // The frame is cross-origin (another host name for the same server) and
  // tries every way it can reach; then it tells the top page, which posts.
  const std::string frame = Url("/frame", "localhost");
  // The top page posts after hearing 'frame-done', which the frame sends after its last try. Its
  // message therefore also marks the point at which all the tries have been made.
  pages_["/top"] = {200,
                    "<html><body><iframe src='" + frame +
                        "'></iframe><script>"
                        "window.addEventListener('message', (e) => {"
                        "  if (e.data === 'frame-done') window.chrome.webview.postMessage('top');"
                        "});</script></body></html>"};
  // Each try that may throw has its own catch, so one that fails does not keep the next from being
  // made. The script covers the frame's own objects, the raw message handler with a made-up
  // source, and the parent's object and document.
  pages_["/frame"] = {
      200,
      "<html><body><script>"
      "const tries = [];"
      "try { window.chrome.webview.postMessage('frame-own'); } catch (e) { tries.push(1); }"
      "try { window.webkit.messageHandlers." + std::string(page_message_shim::kHandler) + ".postMessage("
      "  {source: 'http://127.0.0.1/', json: '\"forged\"'}); } catch (e) { tries.push(2); }"
      "try { parent.chrome.webview.postMessage('frame-parent'); } catch (e) { tries.push(3); }"
      "try { parent.document.dispatchEvent(new CustomEvent('tilvesen-webview-post',"
      "  {detail: '\"frame-event\"'})); } catch (e) { tries.push(4); }"
      "document.dispatchEvent(new CustomEvent('tilvesen-webview-post',"
      "  {detail: '\"frame-own-event\"'}));"
      "parent.postMessage('frame-done', '*');"
      "</script></body></html>"};
  web_view_->Navigate(Url("/top"));
  ASSERT_TRUE(RunUntil([&] { return !messages_.empty(); }));
  RunUntil([] { return false; }, 300);
  // An exact count after a further 300 ms: a message from the frame that got through by any of the
  // ways would show up as a second one, before or after the page's own.
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].json, "\"top\"");
  EXPECT_EQ(messages_[0].source, Url("/top"));
  EXPECT_NE(std::find(frame_starts_.begin(), frame_starts_.end(), frame), frame_starts_.end());
}

TEST_F(WebKitBackendTest, PostedMessageReachesThePageListener) {
  // The page posts 'ready' after its listener is added. The app waits for that before it sends
  // anything, or the message could reach a page that is not yet listening.
  pages_["/echo"] = {200, "<html><body><script>"
                          "window.chrome.webview.addEventListener('message', (e) => {"
                          "  window.chrome.webview.postMessage({echo: e.data});"
                          "});"
                          "window.chrome.webview.postMessage('ready');"
                          "</script></body></html>"};
  web_view_->Navigate(Url("/echo"));
  ASSERT_TRUE(RunUntil([&] { return !messages_.empty(); }));
  // Text that is not JSON must not reach the listener. If it did, its echo would come first and
  // stand where messages_[1] is checked below.
  web_view_->PostWebMessageAsJson("not json");
  web_view_->PostWebMessageAsJson("{\"ping\":[1,\"\\u00fc\"]}");
  ASSERT_TRUE(RunUntil([&] { return messages_.size() >= 2; }));
  EXPECT_EQ(messages_[1].json, "{\"echo\":{\"ping\":[1,\"\xC3\xBC\"]}}");
  RunUntil([] { return false; }, 200);
  EXPECT_EQ(messages_.size(), 2u);
}

TEST_F(WebKitBackendTest, DocumentScriptsRunInTheTopFrameOnly) {
  // Added before Navigate so that it applies to the document about to be created. The path in the
  // message tells which document ran it: a run in the frame would add one with "/frame".
  web_view_->AddScriptToExecuteOnDocumentCreated(
      "window.chrome.webview.postMessage({injected: location.pathname});");
  pages_["/top"] = {200, "<html><body><iframe src='/frame'></iframe></body></html>"};
  pages_["/frame"] = {200, "frame"};
  web_view_->Navigate(Url("/top"));
  // The page's load event waits for its frame, so by the time the load has completed the frame has
  // had its document too and would have run the script.
  ASSERT_TRUE(WaitForCompletions(1));
  ASSERT_TRUE(RunUntil([&] { return !messages_.empty(); }));
  RunUntil([] { return false; }, 300);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].json, "{\"injected\":\"/top\"}");
}

TEST_F(WebKitBackendTest, UserAgentCanBeExtended) {
  Settings* settings = web_view_->GetSettings();
  const std::string original = settings->UserAgent();
  ASSERT_FALSE(original.empty());
  // Set before the page is loaded, so that the page's script sees it. The check below compares the
  // whole string, which shows that the addition is appended and the engine's own text kept.
  settings->SetUserAgent(original + " Tilvesen/6.3.0");
  pages_["/ua"] = {200, "<script>window.chrome.webview.postMessage(navigator.userAgent)</script>"};
  web_view_->Navigate(Url("/ua"));
  ASSERT_TRUE(RunUntil([&] { return !messages_.empty(); }));
  EXPECT_EQ(messages_[0].json, "\"" + original + " Tilvesen/6.3.0\"");
}

TEST_F(WebKitBackendTest, KillingTheWebProcessReportsProcessFailed) {
  pages_["/page"] = {200, "page"};
  web_view_->Navigate(Url("/page"));
  ASSERT_TRUE(WaitForCompletions(1));
  // The process is ended through the WebKit widget rather than the WebView interface, so the
  // backend has to learn of it from the engine, as it would with a real crash.
  auto* controller = static_cast<BrowserController*>(controller_.get());
  webkit_web_view_terminate_web_process(controller->page()->widget());
  ASSERT_TRUE(RunUntil([&] { return !process_failures_.empty(); }));
  EXPECT_EQ(process_failures_[0], ProcessFailedKind::RenderProcessExited);
  // The same view loads again afterwards.
  web_view_->Navigate(Url("/page"));
  // The condition looks at the last completion, not at a fixed index, so a failed one recorded in
  // between would not end the wait too soon.
  ASSERT_TRUE(RunUntil([&] {
    return completions_.size() >= 2 && completions_.back().is_success;
  }));
  EXPECT_EQ(completions_.back().http_status_code, 200);
}

// The engine cannot show such a body, so it ends the load by policy; the answer's status is what
// the load failed with.
TEST_F(WebKitBackendTest, AnErrorAnswerItCannotShowFailsWithItsStatus) {
  for (const int status : {404, 500, 503}) {
    SCOPED_TRACE(status);
    const std::string path = "/unshown-" + std::to_string(status);
    // The length is given because the body contains a NUL: without it the string would end after
    // the first four bytes. The 14 counts the NUL and the control byte after it. With this content
    // type the engine has no document to show, unlike the 404 above, whose load succeeds.
    pages_[path] = {status, std::string("TVSN\0\1 no page", 14), "application/octet-stream"};
    const std::size_t done = completions_.size();
    web_view_->Navigate(Url(path));
    // Completions add up over the three rounds, so each waits for one more than there were before:
    // 1, then 2, then 3.
    ASSERT_TRUE(WaitForCompletions(done + 1));
    EXPECT_FALSE(completions_.back().is_success);
    EXPECT_EQ(completions_.back().http_status_code, status);
    EXPECT_EQ(web_view_->Source(), Url(path));
  }
}

// What a hang must not take longer than to be noticed, nothing typed or clicked.
constexpr int kHangNoticedMs = 10000;

// The loop starts from a timer set in onload, not in onload itself, so that the load event can
// finish and the load be reported before the page stops responding.
constexpr char kHangsAfterLoad[] =
    "<script>onload = () => setTimeout(() => { for (;;) {} }, 0)</script>loaded";

TEST_F(WebKitBackendTest, AHungPageIsReportedOnceWithoutInputAndTheNextLoadGetsANewProcess) {
  struct Case {
    const char* path;
    const char* body;
    bool loads;
  };
  // A page that hangs in a parser-blocking script never finishes loading, so no completion can be
  // waited for there; loads picks the arrival of the request instead.
  const std::vector<Case> cases = {
      {"/hangs-after-load", kHangsAfterLoad, true},
      {"/hangs-while-loading", "<body>loading<script>for (;;) {}</script></body>", false},
  };
  pages_["/page"] = {200, "page"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    pages_[c.path] = {200, c.body};
    // Cleared for each case, so that the single failure expected below belongs to this page and
    // not to the one before.
    process_failures_.clear();
    completions_.clear();
    web_view_->Navigate(Url(c.path));
    if (c.loads) {
      ASSERT_TRUE(WaitForCompletions(1));
    } else {
      ASSERT_TRUE(RunUntil([&] { return std::count(requests_.begin(), requests_.end(), c.path) > 0; }));
    }
    ASSERT_TRUE(RunUntil([&] { return !process_failures_.empty(); }, kHangNoticedMs));
    // Still hung a while later, and reported once.
    RunUntil([] { return false; }, 4000);
    EXPECT_EQ(process_failures_,
              std::vector<ProcessFailedKind>{ProcessFailedKind::RenderProcessUnresponsive});

    // /page is loaded once in each round, so its requests are compared with the count before: 0 to
    // 1 in the first round, 1 to 2 in the second.
    const auto requested = std::count(requests_.begin(), requests_.end(), "/page");
    const std::size_t done = completions_.size();
    web_view_->Navigate(Url("/page"));
    // The interrupted load may leave a failed completion of its own, so the wait goes on until a
    // successful one is last.
    ASSERT_TRUE(RunUntil([&] { return completions_.size() > done && completions_.back().is_success; }));
    EXPECT_EQ(completions_.back().http_status_code, 200);
    // Exactly one more request: moving the navigation to a new process must not send it twice.
    EXPECT_EQ(std::count(requests_.begin(), requests_.end(), "/page"), requested + 1);
    // The hung process was ended by the browser itself: that is no crash to report.
    EXPECT_EQ(process_failures_.size(), 1u);
  }
}

TEST_F(WebKitBackendTest, AHungPageIsWatchedOnlyWhileShown) {
  pages_["/hangs"] = {200, kHangsAfterLoad};
  web_view_->Navigate(Url("/hangs"));
  ASSERT_TRUE(WaitForCompletions(1));
  controller_->SetIsVisible(false);
  // 12 seconds, two more than a hang may take to be noticed, so a watch still running on the
  // hidden view would have reported by now.
  RunUntil([] { return false; }, kHangNoticedMs + 2000);
  EXPECT_TRUE(process_failures_.empty());
  controller_->SetIsVisible(true);
  // The page has been looping all along. Showing the view again is enough to have it reported,
  // with no new load or input.
  ASSERT_TRUE(RunUntil([&] { return !process_failures_.empty(); }, kHangNoticedMs));
  EXPECT_EQ(process_failures_,
            std::vector<ProcessFailedKind>{ProcessFailedKind::RenderProcessUnresponsive});
}

std::vector<GtkWindow*> PrintDialogs() {
  std::vector<GtkWindow*> dialogs;
  // The engine opens the dialog itself, so the test has no pointer to it and goes by the type name
  // among the visible top-level windows. The list belongs to the caller, the windows in it do not:
  // hence g_list_free and no unref.
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* it = toplevels; it != nullptr; it = it->next) {
    if (std::string(G_OBJECT_TYPE_NAME(it->data)) == "GtkPrintUnixDialog" &&
        gtk_widget_get_visible(GTK_WIDGET(it->data))) {
      dialogs.push_back(GTK_WINDOW(it->data));
    }
  }
  g_list_free(toplevels);
  return dialogs;
}

// The engine's script dialog, shown inside the view.
bool ShowsScriptDialog(WebKitWebView* view) {
  bool found = false;
  // gtk_container_forall also visits a container's internal children, which gtk_container_foreach
  // leaves out. The callback cannot capture, so the result goes through data, and |= keeps a match
  // found at an earlier child.
  gtk_container_forall(
      GTK_CONTAINER(view),
      [](GtkWidget* child, gpointer data) {
        *static_cast<bool*>(data) |= std::string(G_OBJECT_TYPE_NAME(child)) ==
                                         "WebKitScriptDialogImpl" &&
                                     gtk_widget_get_visible(child);
      },
      &found);
  return found;
}

// A page's own dialog holds its web process until the user answers; that is no hang. The print
// dialog runs a loop of its own, which may start before the load is reported, so the dialog is
// looked for, and answered, from inside that loop. The alert is left open (the page could not
// load another document while it shows), so it comes last.
TEST_F(WebKitBackendTest, APageWaitingForItsOwnDialogIsNotReportedHung) {
  auto* view = static_cast<BrowserController*>(controller_.get())->page()->widget();
  for (const char* call : {"print()", "alert('Tilvesen')"}) {
    SCOPED_TRACE(call);
    const std::string path = std::string("/dialog-") + (call[0] == 'a' ? "alert" : "print");
    pages_[path] = {200, std::string("<script>onload = () => setTimeout(() => ") + call +
                             ", 0)</script>dialog"};
    // Shared between the timer callback and the test body. failures_while_open stays empty until
    // the dialog has been open long enough, and having a value is also the sign that the dialog
    // was dealt with.
    struct Answer {
      WebKitWebView* view;
      std::vector<ProcessFailedKind>* failures;
      gint64 opened = 0;
      bool print_dialog = false;
      std::optional<std::size_t> failures_while_open;
    } answer{view, &process_failures_, 0, false, std::nullopt};
    // A timer on the default main context also fires while the print dialog runs its nested loop.
    // The predicate given to RunUntil could not do this work, as it is not reached until that loop
    // returns.
    const guint watch = g_timeout_add(
        100,
        +[](gpointer data) -> gboolean {
          auto* answering = static_cast<Answer*>(data);
          const std::vector<GtkWindow*> open = PrintDialogs();
          if (answering->opened == 0 && (!open.empty() || ShowsScriptDialog(answering->view))) {
            // The time of the first sighting. Monotonic time is in microseconds, so the wait of
            // 10000 + 2000 ms is multiplied by 1000 to 12,000,000 before it is compared.
            answering->opened = g_get_monotonic_time();
            answering->print_dialog = !open.empty();
          }
          // Open for longer than a hang takes to be noticed.
          if (answering->opened == 0 || answering->failures_while_open ||
              g_get_monotonic_time() - answering->opened < (kHangNoticedMs + 2000) * 1000) {
            return G_SOURCE_CONTINUE;
          }
          // The failures are counted before the dialog is answered, so the number covers the time
          // it was open. Once set, it turns later ticks into no-ops, and the response is sent a
          // single time.
          answering->failures_while_open = answering->failures->size();
          if (!open.empty()) {
            // Cancelling ends the nested loop and lets Navigate or RunUntil go on. For the alert
            // there is no print dialog in the list, so nothing is answered.
            gtk_dialog_response(GTK_DIALOG(open.back()), GTK_RESPONSE_CANCEL);
          }
          return G_SOURCE_CONTINUE;
        },
        &answer);
    web_view_->Navigate(Url(path));
    const bool answered = RunUntil([&] { return answer.failures_while_open.has_value(); },
                                   kHangNoticedMs + 20000);
    // Removed before the assertion, which may leave the function: the callback points at answer,
    // which lives in this scope.
    g_source_remove(watch);
    ASSERT_TRUE(answered) << "no dialog seen: " << (answer.opened == 0);
    // Makes sure the dialog seen was the kind the call should open, so that one left from the
    // other case cannot pass for it.
    EXPECT_EQ(answer.print_dialog, std::string_view(call) == "print()");
    EXPECT_EQ(*answer.failures_while_open, 0u);
    // A cancelled print lets the page go on; the watch has nothing to say afterwards either.
    RunUntil([] { return false; }, 1000);
    EXPECT_TRUE(process_failures_.empty());
  }
}

TEST_F(WebKitBackendTest, ClearDiskCacheCompletes) {
  // Optional, so that a callback that has not come yet can be told from one that came with an
  // error code.
  std::optional<ResultCode> result;
  ASSERT_EQ(web_view_->ClearDiskCache([&](ResultCode code) { result = code; }), kOk);
  EXPECT_FALSE(result.has_value());  // never inside the call
  ASSERT_TRUE(RunUntil([&] { return result.has_value(); }));
  EXPECT_EQ(*result, kOk);
}

// A fresh profile has nothing to clear, but once a page has loaded the clear is real: a page the
// cache holds comes from the network again afterwards.
TEST_F(WebKitBackendTest, ClearDiskCacheAfterALoadDropsWhatWasCached) {
  pages_["/cached"] = {200, "cached"};
  pages_["/other"] = {200, "other"};
  // Fresh for an hour, so within the test the engine may show the page again without asking the
  // server.
  cache_control_["/cached"] = "max-age=3600";
  // The measure for the whole test: a load that leaves this count unchanged was served from a
  // cache.
  auto loads_of = [&] { return std::count(requests_.begin(), requests_.end(), "/cached"); };
  // By way of another page: opening the page shown again would reload it.
  auto open_cached = [&] {
    for (const char* path : {"/other", "/cached"}) {
      const std::size_t done = completions_.size();
      web_view_->Navigate(Url(path));
      if (!WaitForCompletions(done + 1)) {
        return false;
      }
    }
    return true;
  };
  // A new web process has nothing in its memory cache: what it gets without a request comes from
  // the disk cache.
  auto* controller = static_cast<BrowserController*>(controller_.get());
  // Ending the process is reported as a process failure. Waiting for that report makes sure the
  // old process is gone before the next page is opened.
  auto new_web_process = [&] {
    const std::size_t failures = process_failures_.size();
    webkit_web_view_terminate_web_process(controller->page()->widget());
    return RunUntil([&] { return process_failures_.size() > failures; });
  };
  ASSERT_TRUE(open_cached());
  // The cache writes its record on its own time; until then a load may still go out.
  bool from_disk = false;
  // Each attempt starts with an empty memory cache and opens the page again, until a load adds no
  // request. Without this proof that the disk cache works, the request counted after the clear
  // would say nothing.
  for (int attempt = 0; attempt < 50 && !from_disk; ++attempt) {
    ASSERT_TRUE(new_web_process());
    const auto before = loads_of();
    ASSERT_TRUE(open_cached());
    from_disk = loads_of() == before;
  }
  ASSERT_TRUE(from_disk) << "the page never came from the disk cache";
  // The cache also serves a record it is still writing, from memory; a clear before the write has
  // landed leaves what lands after it (seen on a busy disk). The clear is of what is on disk.
  const std::string cached_url = Url("/cached");
  // Looks through the cache's files for one that contains the page's address. With the error code,
  // a missing directory gives an empty walk instead of an exception, and the predicate is simply
  // tried again.
  ASSERT_TRUE(RunUntil([&] {
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(
             std::string(dir_) + "/cache/WebKitCache", ec)) {
      if (!entry.is_regular_file(ec)) {
        continue;
      }
      // Read whole and as binary, since a record need not be text; std::string::find is not
      // stopped by NUL bytes.
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string content((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
      if (content.find(cached_url) != std::string::npos) {
        return true;
      }
    }
    return false;
  })) << "no record of the page on disk";
  std::optional<ResultCode> result;
  ASSERT_EQ(web_view_->ClearDiskCache([&](ResultCode code) { result = code; }), kOk);
  ASSERT_TRUE(RunUntil([&] { return result.has_value(); }));
  EXPECT_EQ(*result, kOk);
  // Again a new process after the clear, or the page could come from the old one's memory cache
  // and hide whether the disk was cleared.
  ASSERT_TRUE(new_web_process());
  const auto before = loads_of();
  ASSERT_TRUE(open_cached());
  // One request more than before, so the page did come from the network, and came once.
  EXPECT_EQ(loads_of(), before + 1);
}

TEST_F(WebKitBackendTest, VisibilityAndBoundsReachTheWidget) {
  auto* controller = static_cast<BrowserController*>(controller_.get());
  controller_->SetIsVisible(false);
  EXPECT_FALSE(gtk_widget_get_visible(controller->container()));
  controller_->SetIsVisible(true);
  EXPECT_TRUE(gtk_widget_get_visible(controller->container()));
  controller_->SetBounds({10, 20, 300, 200});
  // Visibility changes at once, but a size is given out when GTK next lays out the window, so the
  // loop has to run before the allocation can be read.
  ASSERT_TRUE(RunUntil([&] {
    return gtk_widget_get_allocated_width(controller->container()) == 300 &&
           gtk_widget_get_allocated_height(controller->container()) == 200;
  }));
  controller_->Close();
  // Close takes the view's widget out of its container; the widget itself can still be reached
  // through the controller.
  EXPECT_EQ(gtk_widget_get_parent(GTK_WIDGET(controller->page()->widget())), nullptr);
}

// One line of the reader's output. The nodes stand in a flat vector in tree order, so depth alone
// gives the structure: a node's parent is the nearest one before it that is one level less deep.
// PathTo depends on that order.
struct AccessibleNode {
  int depth = 0;
  std::string role;
  std::string name;
};

// The tree this process offers screen readers, read by another process while this one answers.
std::vector<AccessibleNode> AccessibleTree(const char* wanted_role, std::string& errors) {
  const std::string pid = std::to_string(getpid());
  GError* error = nullptr;
  engine::GObjectPtr<GSubprocess> process(g_subprocess_new(
      static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                    G_SUBPROCESS_FLAGS_STDERR_PIPE),
      &error, "/usr/bin/python3", TILVESEN_ATSPI_SUBTREE, pid.c_str(), wanted_role, nullptr));
  if (!process) {
    errors = error->message;
    g_error_free(error);
    return {};
  }
  struct Output {
    bool done = false;
    std::string out;
    std::string err;
  } output;
  // Asynchronous because the reader's questions are answered by this process's own main loop.
  // Blocking here until the script ends would leave both sides waiting for each other.
  g_subprocess_communicate_utf8_async(
      process.get(), nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* read = static_cast<Output*>(data);
        char* out = nullptr;
        char* err = nullptr;
        if (g_subprocess_communicate_utf8_finish(G_SUBPROCESS(source), result, &out, &err,
                                                 nullptr)) {
          read->out = out != nullptr ? out : "";
          read->err = err != nullptr ? err : "";
        }
        g_free(out);
        g_free(err);
        // Set on failure too, so the wait ends and the caller gets an empty list instead of
        // sitting out the timeout.
        read->done = true;
      },
      &output);
  RunUntil([&] { return output.done; }, 30000);
  errors = output.err;
  std::vector<AccessibleNode> nodes;
  std::istringstream lines(output.out);
  for (std::string line; std::getline(lines, line);) {
    // A line is depth, role and name, separated by tabs. For "2\tpush button\tTamam" the tabs are
    // at 1 and 13, so the role is the 11 characters from 2 and the name is the rest from 14. The
    // name may itself contain tabs; lines with fewer than two are skipped.
    const auto first = line.find('\t');
    const auto second = first == std::string::npos ? first : line.find('\t', first + 1);
    if (second != std::string::npos) {
      nodes.push_back({std::stoi(line.substr(0, first)), line.substr(first + 1, second - first - 1),
                       line.substr(second + 1)});
    }
  }
  return nodes;
}

// The tree as text for failure messages, two spaces to a level.
std::string Described(const std::vector<AccessibleNode>& nodes) {
  std::string text;
  for (const AccessibleNode& node : nodes) {
    text += std::string(2 * node.depth, ' ') + node.role + " '" + node.name + "'\n";
  }
  return text;
}

// The nodes from the root down to `index`, that one included.
std::vector<AccessibleNode> PathTo(const std::vector<AccessibleNode>& nodes, std::size_t index) {
  std::vector<AccessibleNode> path{nodes[index]};
  // Walks back from the node and takes the first one that is a level less deep than the last
  // taken. With depths 0, 1, 2, 1, 2 and index 4 it takes 3, passes over 2 and 1, and takes 0. The
  // path is built from the node upwards, so it is turned round at the end.
  for (std::size_t i = index; i-- > 0;) {
    if (nodes[i].depth == path.back().depth - 1) {
      path.push_back(nodes[i]);
    }
  }
  return {path.rbegin(), path.rend()};
}

// A screen reader reaches the page's document through the view, which is named after the page
// (the app's name before it has a title); nothing on the way is named after a type.
TEST_F(WebKitBackendTest, ScreenReadersReachThePageThroughTheNamedView) {
  auto* controller = static_cast<BrowserController*>(controller_.get());
  AtkObject* view = gtk_widget_get_accessible(GTK_WIDGET(controller->page()->widget()));
  EXPECT_STREQ(atk_object_get_name(view), "Tilvesen");
  pages_["/page"] = {200,
                     "<html><head><title>Sayfa</title></head>"
                     "<body><h1>Merhaba</h1><button>Tamam</button></body></html>"};
  web_view_->Navigate(Url("/page"));
  ASSERT_TRUE(WaitForCompletions(1));
  // The title can reach the view's accessible name after the load has completed, so it is waited
  // for.
  ASSERT_TRUE(RunUntil([&] { return std::string(atk_object_get_name(view)) == "Sayfa"; }))
      << atk_object_get_name(view);
  const std::string view_role = atk_role_get_name(atk_object_get_role(view));

  std::string errors;
  std::vector<AccessibleNode> nodes;
  // A reader can miss the bus while many test processes come and go; it is started again then.
  for (int attempt = 0; attempt < 3 && nodes.empty(); ++attempt) {
    nodes = AccessibleTree("document web", errors);
  }
  ASSERT_FALSE(nodes.empty()) << "no accessibility tree for this process: " << errors;
  const auto document = std::find_if(nodes.begin(), nodes.end(), [](const AccessibleNode& node) {
    return node.role == "document web" && node.name == "Sayfa";
  });
  ASSERT_NE(document, nodes.end()) << Described(nodes) << errors;
  const std::vector<AccessibleNode> path = PathTo(nodes, document - nodes.begin());
  // The last node of the path is the document itself, which carries the same title, so it is left
  // out: the name has to be found on something above it with the view's role.
  EXPECT_TRUE(std::any_of(
      path.begin(), path.end() - 1,
      [&](const AccessibleNode& node) { return node.role == view_role && node.name == "Sayfa"; }))
      << "the document is not below the view:\n"
      << Described(nodes);
  for (const AccessibleNode& node : path) {
    // g_type_from_name knows the names of registered types, so a node called after its widget
    // class would give a valid type here and fail.
    EXPECT_EQ(g_type_from_name(node.name.c_str()), G_TYPE_INVALID)
        << node.role << " '" << node.name << "'";
  }
  // The page's own content comes with it.
  EXPECT_TRUE(std::any_of(document + 1, nodes.end(), [](const AccessibleNode& node) {
    return node.role == "push button" && node.name == "Tamam";
  }));
}

// Once its page is plugged in, the view's object still reports the widget's own states: a reader
// would take a view without them for a disabled one.
TEST_F(WebKitBackendTest, TheViewReportsItsWidgetsStatesWithAPagePluggedIn) {
  auto* controller = static_cast<BrowserController*>(controller_.get());
  GtkWidget* widget = GTK_WIDGET(controller->page()->widget());
  AtkObject* view = gtk_widget_get_accessible(widget);
  pages_["/page"] = {200,
                     "<html><head><title>Sayfa</title></head><body><p>Merhaba</p></body></html>"};
  web_view_->Navigate(Url("/page"));
  ASSERT_TRUE(WaitForCompletions(1));
  // The view's object is an ATK socket, and the page's tree is plugged into it some time after the
  // load. Until then the states would be read without a page, which is not the case under test.
  ASSERT_TRUE(RunUntil([&] { return atk_socket_is_occupied(ATK_SOCKET(view)); }));
  const auto has = [&](AtkStateType state) {
    // atk_object_ref_state_set hands over a reference, which the pointer releases. The set is
    // asked for anew on each call, so a change made between two calls is seen.
    const engine::GObjectPtr<AtkStateSet> states(atk_object_ref_state_set(view));
    return states && atk_state_set_contains_state(states.get(), state);
  };
  for (AtkStateType state :
       {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_VISIBLE, ATK_STATE_SHOWING}) {
    EXPECT_TRUE(has(state)) << atk_state_type_get_name(state);
  }
  // Switching the widget off and on shows that the states follow it, rather than being fixed
  // values that happen to match.
  gtk_widget_set_sensitive(widget, FALSE);
  EXPECT_FALSE(has(ATK_STATE_SENSITIVE));
  EXPECT_FALSE(has(ATK_STATE_ENABLED));
  gtk_widget_set_sensitive(widget, TRUE);
  EXPECT_TRUE(has(ATK_STATE_SENSITIVE));
}

}  // namespace
}  // namespace tilvesen::browser
