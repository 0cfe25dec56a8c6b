// The WebKitGTK backend against a real engine and a loopback HTTP server.
// The backend applies no URL rules (the host does), so plain http on
// 127.0.0.1 serves here.
#include "browser/webkit_backend.h"

#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <map>
#include <string>
#include <vector>

namespace tilvesen::browser {
namespace {

// Generous upper bound for a real browser engine; a wait ends as soon as its condition holds, so
// only a failing test takes the full 15 seconds.
constexpr int kWaitMs = 15000;

// Pumps the default main context until done() holds or time runs out. The condition is tested
// first, so one that is already true returns without running any event. With a condition that is
// never true it serves as a fixed delay that still handles events.
bool RunUntil(const std::function<bool()>& done, int timeout_ms = kWaitMs) {
  // Monotonic time is in microseconds, so 15000 ms becomes 15,000,000. The widening to gint64
  // comes before the multiplication.
  const gint64 deadline = g_get_monotonic_time() + gint64{timeout_ms} * 1000;
  while (!done()) {
    if (g_get_monotonic_time() > deadline) {
      return false;
    }
    // Iterating without blocking keeps the deadline check running even when no event arrives; the
    // 1 ms sleep below stops the loop from spinning.
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
  return true;
}

// What the test server answers for one path. A test fills pages_ before it navigates.
struct Page {
  int status = 200;
  std::string body;
};

// Builds the whole chain for each test: server, window, backend, environment, controller, web
// view. The handlers installed at the end only record what the backend reports, so a test sets
// pages and cancel rules, navigates, waits, then compares the recorded lists.
class WebKitBackendTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { gtk_init(); }

  void SetUp() override {
    server_.reset(soup_server_new(nullptr, nullptr));
    // A null path makes this the fallback for every address. A test that adds a handler for "/hop"
    // takes that path over, because libsoup picks the most specific match.
    soup_server_add_handler(server_.get(), nullptr, &WebKitBackendTest::Serve, this, nullptr);
    GError* error = nullptr;
    // Port 0 lets the system choose a free port, so parallel runs do not collide. The chosen one
    // is read back from the server's own address below.
    ASSERT_TRUE(soup_server_listen_local(server_.get(), 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error));
    GSList* uris = soup_server_get_uris(server_.get());
    port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));

    dir_ = g_dir_make_tmp("tilvesen-browser-XXXXXX", nullptr);
    ASSERT_NE(dir_, nullptr);
    window_ = GTK_WINDOW(gtk_window_new());
    gtk_window_set_default_size(window_, 800, 600);
    overlay_ = GTK_OVERLAY(gtk_overlay_new());
    gtk_overlay_set_child(overlay_, gtk_label_new("engine view"));
    gtk_window_set_child(window_, GTK_WIDGET(overlay_));
    gtk_window_present(window_);

    backend_ = std::make_unique<WebKitBackend>(overlay_);
    std::shared_ptr<Environment> environment;
    // The return value only says that the request was accepted; the environment itself arrives
    // through the callback. That callback writes to a local by reference, so SetUp must wait for
    // it before going on.
    ASSERT_EQ(backend_->CreateEnvironment(
                  {std::string(dir_) + "/data", std::string(dir_) + "/cache"},
                  [&](ResultCode code, std::shared_ptr<Environment> created) {
                    EXPECT_EQ(code, kOk);
                    environment = std::move(created);
                  }),
              kOk);
    ASSERT_TRUE(RunUntil([&] { return environment != nullptr; }));
    environment_ = environment;
    // Same two steps as for the environment: accepted now, delivered later from the main loop.
    ASSERT_EQ(environment_->CreateController([&](ResultCode code, std::shared_ptr<Controller> c) {
      EXPECT_EQ(code, kOk);
      controller_ = std::move(c);
    }),
              kOk);
    ASSERT_TRUE(RunUntil([&] { return controller_ != nullptr; }));
    web_view_ = controller_->GetWebView();
    ASSERT_NE(web_view_, nullptr);
    web_view_->GetSettings()->SetIsBuiltInErrorPageEnabled(false);
    // The address is recorded before the cancel rule is asked, so refused navigations appear in
    // main_starts_ too. An empty cancel_main_ lets everything through.
    web_view_->AddNavigationStartingHandler([this](NavigationStartingArgs& args) {
      main_starts_.push_back(args.uri);
      if (cancel_main_ && cancel_main_(args.uri)) {
        args.cancel = true;
      }
    });
    // Frames get their own list and their own rule, which lets a test prove that a navigation was
    // reported as one kind and not the other.
    web_view_->AddFrameNavigationStartingHandler([this](NavigationStartingArgs& args) {
      frame_starts_.push_back(args.uri);
      if (cancel_frame_ && cancel_frame_(args.uri)) {
        args.cancel = true;
      }
    });
    // The arguments are copied, so the tests can look at them after the handler has returned.
    web_view_->AddNavigationCompletedHandler(
        [this](NavigationCompletedArgs& args) { completions_.push_back(args); });
    web_view_->AddWebMessageReceivedHandler(
        [this](WebMessageReceivedArgs& args) { messages_.push_back(args); });
    web_view_->AddProcessFailedHandler(
        [this](ProcessFailedArgs& args) { process_failures_.push_back(args.kind); });
  }

  // GoogleTest calls this even when an assertion in SetUp failed, so the controller, window and
  // folder may be missing and are checked. The controller is closed first, then handles are
  // dropped from the innermost outwards, with the backend last.
  void TearDown() override {
    if (controller_) {
      controller_->Close();
    }
    web_view_.reset();
    controller_.reset();
    environment_.reset();
    backend_.reset();
    if (window_ != nullptr) {
      gtk_window_destroy(window_);
    }
    // Gives pending GTK and WebKit work 50 ms to finish before the data and cache folders are
    // removed.
    RunUntil([] { return false; }, 50);
    if (dir_ != nullptr) {
      g_autoptr(GFile) dir = g_file_new_for_path(dir_);
      DeleteTree(dir);
      g_free(dir_);
    }
  }

  // Children go first because g_file_delete refuses a folder that is not empty. For a plain file
  // the enumeration fails, children is null, and only the delete at the end runs. Errors are
  // ignored.
  static void DeleteTree(GFile* file) {
    g_autoptr(GFileEnumerator) children = g_file_enumerate_children(
        file, G_FILE_ATTRIBUTE_STANDARD_NAME, G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr,
        nullptr);
    if (children != nullptr) {
      GFileInfo* info = nullptr;
      GFile* child = nullptr;
      // At the end of the folder the call still returns TRUE but leaves child null, so both are
      // tested. The enumerator owns info and child, so they are not released here.
      while (g_file_enumerator_iterate(children, &info, &child, nullptr, nullptr) &&
             child != nullptr) {
        DeleteTree(child);
      }
    }
    g_file_delete(file, nullptr, nullptr);
  }

  static void Serve(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                    gpointer data) {
    auto* self = static_cast<WebKitBackendTest*>(data);
    // Logged before the lookup, so requests_ also counts paths that end in a 404. A path missing
    // from it never reached this handler.
    self->requests_.push_back(path);
    auto it = self->pages_.find(path);
    if (it == self->pages_.end()) {
      soup_server_message_set_status(message, 404, nullptr);
      // The last argument is the length of "missing", 7 bytes, without the terminating zero.
      soup_server_message_set_response(message, "text/html", SOUP_MEMORY_COPY, "missing", 7);
      return;
    }
    soup_server_message_set_status(message, static_cast<guint>(it->second.status), nullptr);
    // SOUP_MEMORY_COPY makes libsoup take its own copy, so pages_ may change while the response is
    // still being sent.
    soup_server_message_set_response(message, "text/html", SOUP_MEMORY_COPY,
                                     it->second.body.data(), it->second.body.size());
  }

  std::string Url(const std::string& path, const std::string& host = "127.0.0.1") const {
    return "http://" + host + ":" + std::to_string(port_) + path;
  }

  // Counts all completions since SetUp, not since the last call: after one load, waiting for the
  // next needs 2.
  bool WaitForCompletions(std::size_t count) {
    return RunUntil([&] { return completions_.size() >= count; });
  }

  struct ServerDeleter {
    // Disconnecting first closes the listening socket and open connections, before the last
    // reference held here is dropped.
    void operator()(SoupServer* server) const {
      soup_server_disconnect(server);
      g_object_unref(server);
    }
  };
  std::unique_ptr<SoupServer, ServerDeleter> server_;
  guint port_ = 0;
  std::map<std::string, Page> pages_;
  std::vector<std::string> requests_;
  char* dir_ = nullptr;
  GtkWindow* window_ = nullptr;
  GtkOverlay* overlay_ = nullptr;
  std::unique_ptr<WebKitBackend> backend_;
  std::shared_ptr<Environment> environment_;
  std::shared_ptr<Controller> controller_;
  std::shared_ptr<WebView> web_view_;
  std::function<bool(const std::string&)> cancel_main_;
  std::function<bool(const std::string&)> cancel_frame_;
  std::vector<std::string> main_starts_;
  std::vector<std::string> frame_starts_;
  std::vector<NavigationCompletedArgs> completions_;
  std::vector<WebMessageReceivedArgs> messages_;
  std::vector<ProcessFailedKind> process_failures_;
};

TEST_F(WebKitBackendTest, PageLoadsWithStatus200) {
  pages_["/page"] = {200, "<html><body>hello</body></html>"};
  web_view_->Navigate(Url("/page"));
  ASSERT_TRUE(WaitForCompletions(1));
  // Exactly one start is expected, so a load that is announced twice fails here.
  EXPECT_EQ(main_starts_, std::vector<std::string>{Url("/page")});
  EXPECT_TRUE(completions_[0].is_success);
  EXPECT_EQ(completions_[0].web_error_status, WebErrorStatus::Unknown);
  EXPECT_EQ(completions_[0].http_status_code, 200);
  EXPECT_EQ(web_view_->Source(), Url("/page"));
}

// No page is registered for this path, so Serve answers 404. An HTTP error still counts as a
// finished load; only http_status_code tells it apart from a good page.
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
  // Port 0 again: the real number exists only after the bind, so it is read from the bound address
  // and not from this one.
  g_autoptr(GSocketAddress) any = g_inet_socket_address_new(loopback, 0);
  ASSERT_TRUE(g_socket_bind(socket, any, TRUE, nullptr));
  g_autoptr(GSocketAddress) bound = g_socket_get_local_address(socket, nullptr);
  const guint16 closed_port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
  // The socket never listened and is now closed, so connecting to its port is refused at once
  // instead of timing out.
  g_socket_close(socket, nullptr);
  g_object_unref(socket);

  web_view_->Navigate("http://127.0.0.1:" + std::to_string(closed_port) + "/");
  ASSERT_TRUE(WaitForCompletions(1));
  EXPECT_FALSE(completions_[0].is_success);
  EXPECT_EQ(completions_[0].web_error_status, WebErrorStatus::CannotConnect);
  // No HTTP response ever came, so the status is 0.
  EXPECT_EQ(completions_[0].http_status_code, 0);
}

TEST_F(WebKitBackendTest, UnresolvableHostIsHostNameNotResolved) {
  // The .invalid domain is reserved and never resolves, so the result does not depend on the local
  // network.
  web_view_->Navigate("http://no-such-host.invalid/");
  ASSERT_TRUE(WaitForCompletions(1));
  EXPECT_FALSE(completions_[0].is_success);
  EXPECT_EQ(completions_[0].web_error_status, WebErrorStatus::HostNameNotResolved);
  // The failed document stays the one reported, so that it can be named and retried.
  EXPECT_EQ(web_view_->Source(), "http://no-such-host.invalid/");
}

// Covers four ways a frame can navigate: an address in the markup, a redirect, an address set
// later by script, and a link clicked inside the frame.
TEST_F(WebKitBackendTest, FrameNavigationsAreReportedAsFrames) {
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
  // This handler has no link to the fixture, so hits on /hop are not logged in requests_.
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
    // /landed is the redirect's target: seeing it here means that the redirect step was reported
    // too, not just the first address.
    return has("/frame") && has("/inner") && has("/late") && has("/landed");
  }));
  // All expected starts are in; the extra 300 ms lets a wrong main-frame start or a second
  // completion show up before the exact counts are checked.
  RunUntil([] { return false; }, 300);
  EXPECT_EQ(main_starts_, std::vector<std::string>{Url("/top")});
  for (const auto& uri : frame_starts_) {
    EXPECT_NE(uri, Url("/top"));
  }
  // Several frame documents load, yet only the top page completes.
  EXPECT_EQ(completions_.size(), 1u);
}

// The frame has the same origin as the top page, so the script could read its text if it had
// loaded. After 700 ms it posts that text, or "blocked" when reading throws.
TEST_F(WebKitBackendTest, CancelledFrameNeverShowsItsDocument) {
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
  // Any result but the secret passes, since an empty frame and an unreadable one are equally good.
  // The inner quotes belong to the JSON form of the string.
  EXPECT_NE(messages_[0].json, "\"secret\"");
}

TEST_F(WebKitBackendTest, CancelledMainNavigationCompletesAsCancelled) {
  pages_["/page"] = {200, "page"};
  cancel_main_ = [&](const std::string& uri) { return uri == Url("/page"); };
  web_view_->Navigate(Url("/page"));
  ASSERT_TRUE(WaitForCompletions(1));
  EXPECT_FALSE(completions_[0].is_success);
  EXPECT_EQ(completions_[0].web_error_status, WebErrorStatus::OperationCanceled);
  // Nothing reached the server, so the decision was taken before the request was sent.
  EXPECT_TRUE(requests_.empty());
}

// The first page loads, then clicks its own link after 100 ms. The refused click gives a second
// completion, which is why the test waits for 2.
TEST_F(WebKitBackendTest, PageInitiatedMainNavigationIsJudgedAndCanBeCancelled) {
  pages_["/first"] = {200, "<html><body><a id=a href='/second'>go</a>"
                           "<script>setTimeout(() => a.click(), 100);</script></body></html>"};
  pages_["/second"] = {200, "second"};
  cancel_main_ = [&](const std::string& uri) { return uri == Url("/second"); };
  web_view_->Navigate(Url("/first"));
  ASSERT_TRUE(WaitForCompletions(2));
  EXPECT_EQ(main_starts_, (std::vector<std::string>{Url("/first"), Url("/second")}));
  EXPECT_FALSE(completions_[1].is_success);
  EXPECT_EQ(completions_[1].web_error_status, WebErrorStatus::OperationCanceled);
  RunUntil([] { return false; }, 200);
  // After a refused navigation the old document stays, and Source must go back to it or never have
  // left it.
  EXPECT_EQ(web_view_->Source(), Url("/first"));
  EXPECT_TRUE(frame_starts_.empty());
}

// Both steps of the redirect pass through the main-frame handler, and the rule refuses the second.
// The chain ends in one cancelled completion, not one for each step.
TEST_F(WebKitBackendTest, RedirectStepsAreJudgedAsMainFrame) {
  pages_["/landed"] = {200, "landed"};
  soup_server_add_handler(
      server_.get(), "/hop",
      [](SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer) {
        soup_server_message_set_redirect(message, 302, "/landed");
      },
      nullptr, nullptr);
  cancel_main_ = [&](const std::string& uri) { return uri == Url("/landed"); };
  web_view_->Navigate(Url("/hop"));
  ASSERT_TRUE(WaitForCompletions(1));
  EXPECT_EQ(main_starts_, (std::vector<std::string>{Url("/hop"), Url("/landed")}));
  EXPECT_FALSE(completions_[0].is_success);
  EXPECT_EQ(completions_[0].web_error_status, WebErrorStatus::OperationCanceled);
  // /landed would be logged by Serve, so a count of 0 shows that the target was never fetched.
  EXPECT_EQ(std::count(requests_.begin(), requests_.end(), "/landed"), 0);
}

TEST_F(WebKitBackendTest, TopFrameMessageArrivesWithTheTopDocumentAddress) {
  pages_["/top"] = {200, "<html><body><script>"
                         "window.chrome.webview.postMessage({hello: 'world'});"
                         "window.chrome.webview.postMessage('text');"
                         "</script></body></html>"};
  web_view_->Navigate(Url("/top"));
  ASSERT_TRUE(RunUntil([&] { return messages_.size() >= 2; }));
  EXPECT_EQ(messages_[0].source, Url("/top"));
  EXPECT_EQ(messages_[0].json, "{\"hello\":\"world\"}");
  // Messages arrive as JSON text, so the plain string keeps its quotes while the object above
  // comes without spaces.
  EXPECT_EQ(messages_[1].json, "\"text\"");
}

TEST_F(WebKitBackendTest, FramesCannotPostToTheApp) {
  // The frame is cross-origin (another host name for the same server) and
  // tries every way it can reach; then it tells the top page, which posts.
  const std::string frame = Url("/frame", "localhost");
  // The frame sends 'frame-done' last, so when "top" arrives all of its attempts have already been
  // made.
  pages_["/top"] = {200,
                    "<html><body><iframe src='" + frame +
                        "'></iframe><script>"
                        "window.addEventListener('message', (e) => {"
                        "  if (e.data === 'frame-done') window.chrome.webview.postMessage('top');"
                        "});</script></body></html>"};
  pages_["/frame"] = {
      200,
      "<html><body><script>"
      "const tries = [];"
      "try { window.chrome.webview.postMessage('frame-own'); } catch (e) { tries.push(1); }"
      "try { window.webkit.messageHandlers.webview.postMessage("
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
  // A forged message might arrive after the genuine one, so the loop runs on before the count is
  // fixed at exactly 1.
  RunUntil([] { return false; }, 300);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].json, "\"top\"");
  EXPECT_EQ(messages_[0].source, Url("/top"));
  // Makes sure the frame's navigation really began; otherwise silence from the frame would prove
  // nothing.
  EXPECT_NE(std::find(frame_starts_.begin(), frame_starts_.end(), frame), frame_starts_.end());
}

TEST_F(WebKitBackendTest, PostedMessageReachesThePageListener) {
  pages_["/echo"] = {200, "<html><body><script>"
                          "window.chrome.webview.addEventListener('message', (e) => {"
                          "  window.chrome.webview.postMessage({echo: e.data});"
                          "});"
                          "window.chrome.webview.postMessage('ready');"
                          "</script></body></html>"};
  web_view_->Navigate(Url("/echo"));
  // The page posts 'ready' after adding its listener, so messages sent from here on cannot be
  // lost.
  ASSERT_TRUE(RunUntil([&] { return !messages_.empty(); }));
  // Invalid JSON must be dropped. It is sent first, so if it did get through, its echo would take
  // the place of messages_[1] or raise the final count to 3.
  web_view_->PostWebMessageAsJson("not json");
  web_view_->PostWebMessageAsJson("{\"ping\":[1,\"\\u00fc\"]}");
  ASSERT_TRUE(RunUntil([&] { return messages_.size() >= 2; }));
  EXPECT_EQ(messages_[1].json, "{\"echo\":{\"ping\":[1,\"\xC3\xBC\"]}}");
  RunUntil([] { return false; }, 200);
  EXPECT_EQ(messages_.size(), 2u);
}

TEST_F(WebKitBackendTest, DocumentScriptsRunInTheTopFrameOnly) {
  // Added before the navigation so that it is in place when the document is created. Running in
  // the frame as well would post a second message with "/frame".
  web_view_->AddScriptToExecuteOnDocumentCreated(
      "window.chrome.webview.postMessage({injected: location.pathname});");
  pages_["/top"] = {200, "<html><body><iframe src='/frame'></iframe></body></html>"};
  pages_["/frame"] = {200, "frame"};
  web_view_->Navigate(Url("/top"));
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
  // Set before navigating, so that the page already sees the longer value in navigator.userAgent.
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
  // The cast reaches WebKit details that the general interface does not offer; it holds because
  // the fixture's backend is a WebKitBackend.
  auto* controller = static_cast<WebKitController*>(controller_.get());
  webkit_web_view_terminate_web_process(controller->page()->widget());
  ASSERT_TRUE(RunUntil([&] { return !process_failures_.empty(); }));
  EXPECT_EQ(process_failures_[0], ProcessFailedKind::RenderProcessExited);
  // The same view loads again afterwards.
  web_view_->Navigate(Url("/page"));
  // Waits for a successful last completion, not just a second one, so a failure reported for the
  // killed page does not end the wait. The size check keeps the first load from counting.
  ASSERT_TRUE(RunUntil([&] {
    return completions_.size() >= 2 && completions_.back().is_success;
  }));
  EXPECT_EQ(completions_.back().http_status_code, 200);
}

TEST_F(WebKitBackendTest, ClearDiskCacheCompletes) {
  std::optional<ResultCode> result;
  ASSERT_EQ(web_view_->ClearDiskCache([&](ResultCode code) { result = code; }), kOk);
  // The callback must come later from the main loop, so a caller can finish its own work before
  // the result arrives.
  EXPECT_FALSE(result.has_value());  // never inside the call
  ASSERT_TRUE(RunUntil([&] { return result.has_value(); }));
  EXPECT_EQ(*result, kOk);
}

TEST_F(WebKitBackendTest, VisibilityAndBoundsReachTheWidget) {
  auto* controller = static_cast<WebKitController*>(controller_.get());
  controller_->SetIsVisible(false);
  // The visible flag changes inside the call, so no waiting is needed, unlike the size below,
  // which needs a layout pass.
  EXPECT_FALSE(gtk_widget_get_visible(controller->container()));
  controller_->SetIsVisible(true);
  EXPECT_TRUE(gtk_widget_get_visible(controller->container()));
  // Only the last two numbers, width 300 and height 200, are checked afterwards.
  controller_->SetBounds({10, 20, 300, 200});
  ASSERT_TRUE(RunUntil([&] {
    return gtk_widget_get_width(controller->container()) == 300 &&
           gtk_widget_get_height(controller->container()) == 200;
  }));
  // TearDown closes the same controller again, so Close has to accept a second call. It also takes
  // the widget out of its parent before returning.
  controller_->Close();
  EXPECT_EQ(gtk_widget_get_parent(GTK_WIDGET(controller->page()->widget())), nullptr);
}

}  // namespace
}  // namespace tilvesen::browser
