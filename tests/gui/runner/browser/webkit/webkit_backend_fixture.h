// A real WebKitGTK browser from the backend in a window, and a loopback HTTP server for its pages.
// The backend applies no URL rules (the host does), so plain http on 127.0.0.1 serves here.
#pragma once

#include "browser/webkit/browser_backend.h"
#include "browser/webkit/browser_controller.h"

#include "support/main_loop.h"

#include <gtest/gtest.h>
#include <libsoup/soup.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <functional>
#include <optional>
#include <map>
#include <string>
#include <vector>

namespace tilvesen::browser {

// The longest wait when a caller names no limit; a test passes its own shorter one where running
// out of time is an expected outcome.
inline constexpr int kWaitMs = 15000;

// Returns whether `done` came to hold in time, so callers assert on it. A predicate that never
// holds turns the call into a fixed stretch of main loop time, as the 50 ms in TearDown.
inline bool RunUntil(const std::function<bool()>& done, int timeout_ms = kWaitMs) {
  return tilvesen::testing::RunUntil(done, std::chrono::milliseconds(timeout_ms));
}

// What Serve answers for a path in `pages_`. With these defaults a test that only needs a page to
// load sets just the body.
struct Page {
  int status = 200;
  std::string body;
  std::string content_type = "text/html";
};

// How one main document load ended. A successful load carries Unknown as its error status too, so
// only `is_success` tells success from failure.
struct Completion {
  bool is_success = false;
  WebErrorStatus web_error_status = WebErrorStatus::Unknown;
  int32_t http_status_code = 0;
};

// The fixture is the browser's delegate and observer, as the host is.
class WebKitBackendTest : public ::testing::Test,
                          public WebViewDelegate,
                          public WebViewObserver {
 protected:
  static void SetUpTestSuite() { gtk_init(nullptr, nullptr); }

  // Environment and controller are each made in two steps: the call returns kOk when accepted, and
  // the object arrives in a callback while the main loop runs. A failed ASSERT returns from this
  // function only, so an overriding SetUp has to check HasFatalFailure before it uses these
  // members.
  void SetUp() override {
    server_.reset(soup_server_new(nullptr, nullptr));
    // The null path makes Serve the handler for every path, so unknown ones reach it too and get
    // its 404.
    soup_server_add_handler(server_.get(), nullptr, &WebKitBackendTest::Serve, this, nullptr);
    GError* error = nullptr;
    // Port 0 lets the system pick a free port, so tests running side by side don't collide; the
    // chosen one is read back from the server's addresses below.
    ASSERT_TRUE(soup_server_listen_local(server_.get(), 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error));
    GSList* uris = soup_server_get_uris(server_.get());
    port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
    // The caller owns both the list and the addresses in it.
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));

    dir_ = g_dir_make_tmp("tilvesen-browser-XXXXXX", nullptr);
    ASSERT_NE(dir_, nullptr);
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_default_size(window_, 800, 600);
    overlay_ = GTK_OVERLAY(gtk_overlay_new());
    gtk_container_add(GTK_CONTAINER(overlay_), gtk_label_new("engine view"));
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(overlay_));
    gtk_widget_show_all(GTK_WIDGET(window_));
    gtk_window_present(window_);

    backend_ = std::make_unique<BrowserBackend>(overlay_, TILVESEN_WEB_PROCESS_DIR);
    const ProfileFolders folders{std::string(dir_) + "/data", std::string(dir_) + "/cache",
                                 Downloads()};
    if (PrepareFirst()) {
      backend_->Prepare(folders);
      // Waits for the prepared process to be running, so that the environment below meets an
      // engine that has already started and not one still starting.
      ASSERT_TRUE(RunUntil([] { return WebProcesses() == 1; }));
    }
    std::shared_ptr<Environment> environment;
    ASSERT_EQ(
        backend_->CreateEnvironment(
            {folders, Rules()},
            [&](ResultCode code, std::shared_ptr<Environment> created) {
              EXPECT_EQ(code, kOk);
              environment = std::move(created);
            }),
        kOk);
    ASSERT_TRUE(RunUntil([&] { return environment != nullptr; }));
    environment_ = environment;
    ASSERT_EQ(environment_->CreateController([&](ResultCode code, std::shared_ptr<Controller> c) {
      EXPECT_EQ(code, kOk);
      controller_ = std::move(c);
    }),
              kOk);
    ASSERT_TRUE(RunUntil([&] { return controller_ != nullptr; }));
    web_view_ = controller_->GetWebView();
    ASSERT_NE(web_view_, nullptr);
    web_view_->GetSettings()->SetIsBuiltInErrorPageEnabled(false);
    // Set before a test navigates, so its first navigation is already recorded and can be
    // cancelled.
    web_view_->SetDelegate(this);
    web_view_->AddObserver(this);
  }

  void OnNavigationStarting(NavigationStartingArgs& args) override {
    main_starts_.push_back(args.uri);
    if (cancel_main_ && cancel_main_(args.uri)) {
      args.cancel = true;
    }
  }
  void OnFrameNavigationStarting(NavigationStartingArgs& args) override {
    frame_starts_.push_back(args.uri);
    if (cancel_frame_ && cancel_frame_(args.uri)) {
      args.cancel = true;
    }
  }
  void OnNewWindowRequested(NewWindowRequestedArgs& args) override {
    new_windows_.push_back(args.uri);
  }
  void OnPermissionRequested(PermissionRequestedArgs&) override {}
  void OnMoveFocusRequested(MoveFocusRequestedArgs& args) override {
    // Calling an empty std::function throws, so a test that sets no handler must not reach the
    // call.
    if (focus_leaving_) {
      focus_leaving_(args);
    }
  }
  void OnLoadStarted(const std::string&) override {}
  void OnLoadFinished(int32_t http_status_code) override {
    completions_.push_back({true, WebErrorStatus::Unknown, http_status_code});
  }
  // Failures join the same list as successes, so a refused or cancelled load also ends a wait in
  // WaitForCompletions.
  void OnLoadFailed(WebErrorStatus status, int32_t http_status_code) override {
    completions_.push_back({false, status, http_status_code});
  }
  void OnWebMessageReceived(const WebMessageReceivedArgs& args) override {
    messages_.push_back(args);
  }
  void OnProcessFailed(const ProcessFailedArgs& args) override {
    process_failures_.push_back(args.kind);
  }

  void OnDownloadCompleted(const DownloadCompletedArgs& args) override {
    downloads_.push_back(args);
  }

  // Runs even when SetUp stopped at a failed ASSERT, hence the null checks. The browser objects go
  // from the view down to the backend, and the window last, because destroying it also destroys
  // the overlay the backend was given.
  void TearDown() override {
    if (controller_) {
      controller_->Close();
    }
    web_view_.reset();
    controller_.reset();
    environment_.reset();
    backend_.reset();
    if (window_ != nullptr) {
      gtk_widget_destroy(GTK_WIDGET(window_));
    }
    // Gives work still queued on the main loop a chance to run before the profile folders are
    // deleted.
    RunUntil([] { return false; }, 50);
    if (dir_ != nullptr) {
      g_autoptr(GFile) dir = g_file_new_for_path(dir_);
      DeleteTree(dir);
      g_free(dir_);
    }
  }

  // Without rules the browser refuses nothing before its request (plain http on loopback loads).
  virtual std::optional<RequestRules> Rules() const { return std::nullopt; }
  // Whether the backend prepares its engine before the environment is asked for, as the app's
  // host has it do.
  virtual bool PrepareFirst() const { return false; }

  // This process's web processes (beneath their sandbox), from /proc.
  static int WebProcesses() {
    // Gathers every process's parent first and walks the chains afterwards, because /proc may list
    // a child before its parent.
    std::map<int, int> parents;
    std::vector<int> web;
    g_autoptr(GDir) proc = g_dir_open("/proc", 0, nullptr);
    for (const char* name = proc ? g_dir_read_name(proc) : nullptr; name != nullptr;
         name = g_dir_read_name(proc)) {
      // Entries that are not processes, such as "self", turn into 0 and are skipped below. A
      // process may also exit between the listing and the read, which then fails and skips it.
      const int pid = atoi(name);
      g_autofree char* stat_path = g_strdup_printf("/proc/%d/stat", pid);
      g_autofree char* stat = nullptr;
      if (pid <= 0 || !g_file_get_contents(stat_path, &stat, nullptr, nullptr)) {
        continue;
      }
      // pid (comm) state ppid: the name may hold spaces and parentheses.
      const char* end = strrchr(stat, ')');
      int parent = 0;
      char state = 0;
      // Scanning starts after the last parenthesis: "30 (a b) S 20" gives state S and parent 20. A
      // zombie (Z) has already exited and must not count as running.
      if (end == nullptr || sscanf(end + 1, " %c %d", &state, &parent) != 2 || state == 'Z') {
        continue;
      }
      parents[pid] = parent;
      g_autofree char* exe_path = g_strdup_printf("/proc/%d/cmdline", pid);
      g_autofree char* command = nullptr;
      // The arguments in cmdline are separated by null bytes, so the suffix check sees only the
      // first one, the program's path.
      if (g_file_get_contents(exe_path, &command, nullptr, nullptr) &&
          g_str_has_suffix(command, "/WebKitWebProcess")) {
        web.push_back(pid);
      }
    }
    const int self = getpid();
    return static_cast<int>(std::count_if(web.begin(), web.end(), [&](int pid) {
      // Climbs from parent to parent. With 30 under 20, 20 under 10 and this process being 10, the
      // first step finds 20 and the second finds 10, so 30 counts. A parent that isn't in the map
      // ends the climb.
      for (auto it = parents.find(pid); it != parents.end(); it = parents.find(it->second)) {
        if (it->second == self) {
          return true;
        }
      }
      return false;
    }));
  }

  static void DeleteTree(GFile* file) {
    // Gives null for a plain file, which then goes straight to the delete. A directory is emptied
    // first, since deleting one that still has entries fails.
    g_autoptr(GFileEnumerator) children = g_file_enumerate_children(
        file, G_FILE_ATTRIBUTE_STANDARD_NAME, G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr,
        nullptr);
    if (children != nullptr) {
      GFileInfo* info = nullptr;
      GFile* child = nullptr;
      // The enumerator owns `info` and `child`, so neither is released here. The end of the
      // listing is a true result with a null child.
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
    // Recorded before the lookup, so requests answered with 404 are in the list as well.
    self->requests_.push_back(path);
    auto it = self->pages_.find(path);
    if (it == self->pages_.end()) {
      soup_server_message_set_status(message, 404, nullptr);
      soup_server_message_set_response(message, "text/html", SOUP_MEMORY_COPY, "missing", 7);
      return;
    }
    soup_server_message_set_status(message, static_cast<guint>(it->second.status), nullptr);
    if (auto cache = self->cache_control_.find(path); cache != self->cache_control_.end()) {
      soup_message_headers_replace(soup_server_message_get_response_headers(message),
                                   "Cache-Control", cache->second.c_str());
    }
    // The body is copied, so a test may change the page while a response is still being sent.
    soup_server_message_set_response(message, it->second.content_type.c_str(), SOUP_MEMORY_COPY,
                                     it->second.body.data(), it->second.body.size());
  }

  // Where `widget` lies in the window, once it is laid out.
  std::optional<GdkRectangle> BoundsInWindow(GtkWidget* widget) const {
    int x = 0;
    int y = 0;
    if (!gtk_widget_get_mapped(widget) ||
        !gtk_widget_translate_coordinates(widget, GTK_WIDGET(window_), 0, 0, &x, &y)) {
      return std::nullopt;
    }
    return GdkRectangle{x, y, gtk_widget_get_allocated_width(widget),
                        gtk_widget_get_allocated_height(widget)};
  }

  // Whether a pointer at the middle of `widget` reaches it: the topmost window of the window's
  // own tree there is the widget's (or one of its children's), or the one it is drawn on.
  bool PointerReaches(GtkWidget* widget, std::string& found) const {
    const auto bounds = BoundsInWindow(widget);
    if (!bounds) {
      found = "not shown";
      return false;
    }
    // A widget at (100, 50) sized 200 by 40 is probed at (200, 70).
    GdkWindow* hit = WindowAt(gtk_widget_get_window(GTK_WIDGET(window_)),
                              bounds->x + bounds->width / 2, bounds->y + bounds->height / 2);
    gpointer owner = nullptr;
    if (hit != nullptr) {
      // GTK stores the widget a GdkWindow belongs to as that window's user data.
      gdk_window_get_user_data(hit, &owner);
    }
    // Filled in on success too, so a test can name what was hit.
    found = owner != nullptr ? G_OBJECT_TYPE_NAME(owner) : "nothing";
    if (owner == nullptr) {
      return false;
    }
    auto* owner_widget = GTK_WIDGET(owner);
    // A widget without a window of its own, such as a label, draws on its parent's, so the hit
    // window is owned by another widget and has to be compared directly.
    return owner_widget == widget || gtk_widget_is_ancestor(owner_widget, widget) ||
           (!gtk_widget_get_has_window(widget) && hit == gtk_widget_get_parent_window(widget));
  }

  // The topmost shown window of `parent`'s tree at (x, y) in `parent`'s coordinates.
  static GdkWindow* WindowAt(GdkWindow* parent, int x, int y) {
    // Children come topmost first.
    for (GList* it = gdk_window_peek_children(parent); it != nullptr; it = it->next) {
      auto* child = static_cast<GdkWindow*>(it->data);
      int cx = 0;
      int cy = 0;
      int width = 0;
      int height = 0;
      gdk_window_get_geometry(child, &cx, &cy, &width, &height);
      // The far edges are excluded: a child at x 10 with width 5 covers 10 to 14.
      if (gdk_window_is_visible(child) && x >= cx && y >= cy && x < cx + width && y < cy + height) {
        // A child's geometry is relative to its parent, so the point is shifted on the way down: x
        // 12 becomes 2 in a child at 10. The first match is final; siblings beneath it are not
        // tried.
        return WindowAt(child, x - cx, y - cy);
      }
    }
    return parent;
  }

  std::string Downloads() const { return std::string(dir_) + "/Downloads"; }

  // `path` brings its own leading slash. Another `host` gives the same server a different name in
  // the address.
  std::string Url(const std::string& path, const std::string& host = "127.0.0.1") const {
    return "http://" + host + ":" + std::to_string(port_) + path;
  }

  // `count` is the total since the test began, not the number still to come: a second load is
  // awaited with 2.
  bool WaitForCompletions(std::size_t count) {
    return RunUntil([&] { return completions_.size() >= count; });
  }

  struct ServerDeleter {
    void operator()(SoupServer* server) const {
      soup_server_disconnect(server);
      g_object_unref(server);
    }
  };
  // TearDown does not reset the server, so it can still answer while the browser closes and goes
  // away only with the fixture.
  std::unique_ptr<SoupServer, ServerDeleter> server_;
  guint port_ = 0;
  std::map<std::string, Page> pages_;
  std::map<std::string, std::string> cache_control_;  // by path
  std::vector<std::string> requests_;
  char* dir_ = nullptr;
  GtkWindow* window_ = nullptr;
  GtkOverlay* overlay_ = nullptr;
  std::unique_ptr<BrowserBackend> backend_;
  std::shared_ptr<Environment> environment_;
  std::shared_ptr<Controller> controller_;
  std::shared_ptr<WebView> web_view_;
  // While empty, no navigation is cancelled.
  std::function<bool(const std::string&)> cancel_main_;
  std::function<bool(const std::string&)> cancel_frame_;
  std::vector<std::string> main_starts_;
  std::vector<std::string> frame_starts_;
  std::vector<std::string> new_windows_;
  std::function<void(MoveFocusRequestedArgs&)> focus_leaving_;
  std::vector<Completion> completions_;
  std::vector<WebMessageReceivedArgs> messages_;
  std::vector<ProcessFailedKind> process_failures_;
  std::vector<DownloadCompletedArgs> downloads_;
};

}  // namespace tilvesen::browser
