// The browser's keys, buttons and context menu on the real engine, typed on the display with
// xdotool. Runs alone on the display, since the keys go to the window under the pointer.
#include <glib.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gui/runner/browser/webkit/webkit_backend_fixture.h"

namespace tilvesen::browser {
namespace {

// Sends real X input to the browser's window and checks the result in the engine's state, in the
// requests the local server logs and in the events the fixture records. Xdotool first puts the
// pointer at 200,200, so each test page has its target there, and it returns once the input is
// sent, not once it has acted. The tests therefore poll with RunUntil or one of its wrappers after
// it. Open comes before any input, since it loads the page and waits for the window to be active.
// ServeLogged fills logged_, which is read beside completions_ and main_starts_.
bool Xdotool(std::vector<const char*> args) {
  std::vector<const char*> argv{"xdotool", "mousemove", "200", "200"};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.push_back(nullptr);
  int status = 0;
  return g_spawn_sync(nullptr, const_cast<char**>(argv.data()), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                      nullptr, &status, nullptr) &&
         g_spawn_check_wait_status(status, nullptr);
}

// `keys` is passed as one argument, so it holds one key or chord, such as "ctrl+shift+r". Two
// chords in one run need Xdotool itself, as the print test does.
bool Type(const char* keys) { return Xdotool({"key", "--delay", "50", keys}); }

// cache_control is empty when the request had no such header.
struct Request {
  std::string path;
  std::string cache_control;
};

class BrowserKeysTest : public WebKitBackendTest {
 protected:
  void SetUp() override {
    WebKitBackendTest::SetUp();
    // libsoup matches a handler by path prefix, so this one also serves /logged/page and
    // /logged/other. It needs server_, so the base SetUp runs first.
    soup_server_add_handler(server_.get(), "/logged", &BrowserKeysTest::ServeLogged, this, nullptr);
  }

  // Static because libsoup takes a plain C callback; the fixture comes back through `data`. Every
  // path gets the same body, so the link on /logged/other leads to itself.
  static void ServeLogged(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer data) {
    auto* self = static_cast<BrowserKeysTest*>(data);
    const char* cache_control =
        soup_message_headers_get_one(soup_server_message_get_request_headers(message), "Cache-Control");
    // A missing header is a null pointer, from which a std::string must not be built, hence the
    // empty text.
    self->logged_.push_back({path, cache_control != nullptr ? cache_control : ""});
    // Handles every key itself once told to; scrolls for the wheel.
    static constexpr char kBody[] =
        "<html><body style='height:3000px'>"
        "<a id=link href='/logged/other' style='display:block;height:500px'>link</a>"
        "<script>addEventListener('keydown', e => { if (window.keep) { "
        "e.preventDefault(); window.chrome.webview.postMessage(e.key); } });</script></body></html>";
    soup_server_message_set_status(message, 200, nullptr);
    // SOUP_MEMORY_STATIC makes libsoup use the bytes without copying them, which works because
    // kBody is static. The -1 leaves out the terminating NUL.
    soup_server_message_set_response(message, "text/html", SOUP_MEMORY_STATIC, kBody, sizeof(kBody) - 1);
  }

  // The cast is unchecked: it holds as long as the fixture's controller_ is a BrowserController.
  WebKitWebView* View() const { return static_cast<BrowserController*>(controller_.get())->page()->widget(); }
  double Zoom() const { return webkit_web_view_get_zoom_level(View()); }

  // Loads `path` and waits for the window to have the keyboard.
  void Open(const std::string& path) {
    // WaitForCompletions takes a total, not an increase, so the count is read before the
    // navigation starts: with none done yet it waits for 1.
    const std::size_t done = completions_.size() + 1;
    web_view_->Navigate(Url(path));
    ASSERT_TRUE(WaitForCompletions(done));
    // A failed ASSERT leaves just this method, so callers wrap Open in ASSERT_NO_FATAL_FAILURE to
    // stop as well.
    ASSERT_TRUE(RunUntil([&] { return gtk_window_is_active(window_); }));
    controller_->MoveFocus(MoveFocusReason::Programmatic);
  }

  // `count` is the total since the test began, and it is used for both lists. That works only
  // while each completed load also made one request to /logged, so that logged_ and completions_
  // grow in step.
  bool WaitForLoads(std::size_t count) {
    return RunUntil([&] { return logged_.size() >= count; }) && WaitForCompletions(count);
  }

  std::vector<Request> logged_;
};

TEST_F(BrowserKeysTest, ReloadKeysReloadAskingThePolicy) {
  ASSERT_NO_FATAL_FAILURE(Open("/logged/page"));
  const struct {
    const char* keys;
    bool bypassing_cache;
  } cases[] = {{"F5", false}, {"ctrl+r", false}, {"ctrl+F5", true}, {"ctrl+shift+r", true}};
  for (const auto& c : cases) {
    // Open has logged one request, so the first F5 waits for 2, ctrl+r for 3, and so on. Waiting
    // for the completion too keeps the next key from landing in the middle of a load.
    const std::size_t loads = logged_.size() + 1;
    const std::size_t asked = main_starts_.size();
    ASSERT_TRUE(Type(c.keys));
    ASSERT_TRUE(WaitForLoads(loads)) << c.keys;
    EXPECT_EQ(logged_.back().path, "/logged/page") << c.keys;
    // Compares two booleans, so it fails both ways: when a bypassing reload lacks no-cache and
    // when a plain one sends it. Any other value, or none, counts as not bypassing.
    EXPECT_EQ(logged_.back().cache_control == "no-cache", c.bypassing_cache)
        << c.keys << ": " << logged_.back().cache_control;
    // The list must have grown before back() means anything: the entry left by the previous load
    // has the same address and would pass.
    ASSERT_GT(main_starts_.size(), asked) << c.keys;
    EXPECT_EQ(main_starts_.back(), Url("/logged/page")) << c.keys;
  }
}

TEST_F(BrowserKeysTest, ZoomKeysAndTheWheelStepAndCtrlZeroResets) {
  ASSERT_NO_FATAL_FAILURE(Open("/logged/page"));
  // Each step starts from the zoom the one before left, so the order matters: 1.0 goes to 1.1,
  // 1.25, back to 1.1, reset to 1.0, down to 0.9, then by wheel to 1.0, 1.1 and 1.0. Buttons 4 and
  // 5 are the wheel up and down in X. ctrl is held with keydown and let go with keyup around the
  // click.
  const struct {
    std::vector<const char*> input;
    double zoom;
  } steps[] = {
      {{"key", "ctrl+plus"}, 1.1},
      {{"key", "ctrl+equal"}, 1.25},
      {{"key", "ctrl+minus"}, 1.1},
      {{"key", "ctrl+0"}, 1.0},
      {{"key", "ctrl+KP_Subtract"}, 0.9},
      {{"keydown", "ctrl", "click", "4", "keyup", "ctrl"}, 1.0},
      {{"keydown", "ctrl", "click", "4", "keyup", "ctrl"}, 1.1},
      {{"keydown", "ctrl", "click", "5", "keyup", "ctrl"}, 1.0},
  };
  for (const auto& step : steps) {
    ASSERT_TRUE(Xdotool(step.input));
    // The tolerance absorbs rounding in the engine's value and is far below the smallest gap
    // between two levels here, 0.1.
    EXPECT_TRUE(RunUntil([&] { return std::abs(Zoom() - step.zoom) < 0.001; }))
        << step.input.back() << ": " << Zoom() << " instead of " << step.zoom;
  }
  // The wheel alone scrolls and leaves the zoom.
  ASSERT_TRUE(Xdotool({"click", "5"}));
  // Shows that the bare wheel changed nothing: the steps ended at 1.0, so one step up must give
  // 1.1. Had the wheel zoomed out to 0.9, this key would give 1.0.
  ASSERT_TRUE(Type("ctrl+plus"));
  ASSERT_TRUE(RunUntil([&] { return std::abs(Zoom() - 1.1) < 0.001; })) << Zoom();
}

TEST_F(BrowserKeysTest, BackAndForwardByKeyAndMouseButton) {
  ASSERT_NO_FATAL_FAILURE(Open("/logged/page"));
  // A plain click on the link still reaches the page.
  ASSERT_TRUE(Xdotool({"click", "1"}));
  // One request from Open and one from the link, which is 500px high and so lies under the
  // pointer.
  ASSERT_TRUE(WaitForLoads(2));
  ASSERT_EQ(web_view_->Source(), Url("/logged/other"));
  // The history holds page and other, with other showing, so each step must alternate between
  // them. Buttons 8 and 9 are by X convention the mouse's back and forward buttons.
  const struct {
    std::vector<const char*> input;
    const char* path;
  } steps[] = {
      {{"key", "alt+Left"}, "/logged/page"},
      {{"key", "alt+Right"}, "/logged/other"},
      {{"click", "8"}, "/logged/page"},
      {{"click", "9"}, "/logged/other"},
  };
  for (const auto& step : steps) {
    const std::size_t asked = main_starts_.size();
    const std::size_t done = completions_.size() + 1;
    ASSERT_TRUE(Xdotool(step.input));
    // Counts completions rather than requests, since the engine may take a page of its history
    // from a cache without asking the server.
    ASSERT_TRUE(WaitForCompletions(done)) << step.input.back();
    EXPECT_EQ(web_view_->Source(), Url(step.path)) << step.input.back();
    ASSERT_GT(main_starts_.size(), asked) << step.input.back();
    EXPECT_EQ(main_starts_.back(), Url(step.path)) << step.input.back();
  }
}

// Each key the settings turn off is followed by one they leave on: once that one has acted, the
// first had its chance.
TEST_F(BrowserKeysTest, SettingsAndThePageCanKeepTheKeys) {
  ASSERT_NO_FATAL_FAILURE(Open("/logged/page"));
  web_view_->GetSettings()->SetAreBrowserAcceleratorKeysEnabled(false);
  ASSERT_TRUE(Type("F5"));
  // Zoom keys still work with the accelerator keys off, so this one serves as the marker: when the
  // zoom is 1.1, the F5 sent before it has been dealt with.
  ASSERT_TRUE(Type("ctrl+plus"));
  ASSERT_TRUE(RunUntil([&] { return std::abs(Zoom() - 1.1) < 0.001; })) << Zoom();
  // The one request is Open's; a reload by F5 would have made it 2.
  EXPECT_EQ(logged_.size(), 1U);

  web_view_->GetSettings()->SetAreBrowserAcceleratorKeysEnabled(true);
  web_view_->GetSettings()->SetIsZoomControlEnabled(false);
  ASSERT_TRUE(Type("ctrl+0"));
  ASSERT_TRUE(Xdotool({"keydown", "ctrl", "click", "4", "keyup", "ctrl"}));
  // Here the roles are swapped: F5 is the marker that works, while ctrl+0 and the ctrl wheel must
  // leave the zoom at the 1.1 set above.
  ASSERT_TRUE(Type("F5"));
  ASSERT_TRUE(WaitForLoads(2));
  EXPECT_DOUBLE_EQ(Zoom(), 1.1);

  // The page keeps a key it handles. Its messages come after its answers to the keys.
  web_view_->GetSettings()->SetIsZoomControlEnabled(true);
  // Set after the reload, because a new document starts with a fresh window object and would lose
  // `keep`. The posted message tells when the page has begun to hold the keys.
  web_view_->ExecuteScript("window.keep = true; window.chrome.webview.postMessage('keeping');");
  ASSERT_TRUE(RunUntil([&] { return !messages_.empty(); }));
  ASSERT_TRUE(Type("ctrl+0"));
  ASSERT_TRUE(Type("F5"));
  // `json` is the message as JSON text, so a string carries its quotes.
  ASSERT_TRUE(RunUntil([&] { return messages_.back().json == "\"F5\""; }));
  web_view_->ExecuteScript("window.chrome.webview.postMessage('done');");
  ASSERT_TRUE(RunUntil([&] { return messages_.back().json == "\"done\""; }));
  // The condition is never true, so this just runs the loop for the given time, in which a zoom or
  // reload that should not happen would show up.
  RunUntil([] { return false; }, 200);
  EXPECT_DOUBLE_EQ(Zoom(), 1.1);
  EXPECT_EQ(logged_.size(), 2U);
}

// GTK hands over the list but not the windows in it, so g_list_free is enough. The returned
// pointers hold no reference and are good only while the windows live.
std::vector<GtkWindow*> Toplevels() {
  std::vector<GtkWindow*> windows;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* it = toplevels; it != nullptr; it = it->next) {
    windows.push_back(GTK_WINDOW(it->data));
  }
  g_list_free(toplevels);
  return windows;
}

std::vector<GtkWindow*> PrintDialogs() {
  std::vector<GtkWindow*> dialogs;
  for (GtkWindow* window : Toplevels()) {
    // Compared by type name, which needs no declaration of the dialog's own type. Hidden dialogs
    // do not count as open.
    if (std::string(G_OBJECT_TYPE_NAME(window)) == "GtkPrintUnixDialog" &&
        gtk_widget_get_visible(GTK_WIDGET(window))) {
      dialogs.push_back(window);
    }
  }
  return dialogs;
}

// The dialog runs a loop of its own, so it is looked for, and closed, from inside that loop; it
// is left open a while, so that the second Ctrl+P has long arrived.
TEST_F(BrowserKeysTest, CtrlPTwiceOpensOnePrintDialog) {
  ASSERT_NO_FATAL_FAILURE(Open("/logged/page"));
  ASSERT_TRUE(PrintDialogs().empty());
  // Filled by the timer below. `dialogs` keeps every distinct dialog ever seen, so a second one
  // that opens after the first has closed is counted too. `first` is 0 until one appears.
  struct Seen {
    std::vector<GtkWindow*> dialogs;
    GtkWindow* parent = nullptr;
    gint64 first = 0;
    bool closed = false;
  } seen;
  const guint watch = g_timeout_add(
      50,
      +[](gpointer data) -> gboolean {
        auto* found = static_cast<Seen*>(data);
        const std::vector<GtkWindow*> open = PrintDialogs();
        for (GtkWindow* dialog : open) {
          if (std::find(found->dialogs.begin(), found->dialogs.end(), dialog) == found->dialogs.end()) {
            found->dialogs.push_back(dialog);
            found->parent = gtk_window_get_transient_for(dialog);
            // Kept from the first dialog on, so another one does not start the wait again.
            found->first = found->first != 0 ? found->first : g_get_monotonic_time();
          }
        }
        // Monotonic time is in microseconds, so 600 * 1000 is 600 ms; with a tick every 50 ms the
        // cancel comes at the first tick past that.
        if (!open.empty() && g_get_monotonic_time() - found->first > 600 * 1000) {
          found->closed = true;
          gtk_dialog_response(GTK_DIALOG(open.back()), GTK_RESPONSE_CANCEL);
        }
        // The timer goes on after a cancel, so that any further dialog is closed on a later tick
        // and the dialog's own loop can end.
        return G_SOURCE_CONTINUE;
      },
      &seen);
  // One run sends both chords, 20 ms apart. The spawn blocks without running the main loop, so
  // both are sent before the browser handles the first.
  ASSERT_TRUE(Xdotool({"key", "--delay", "20", "ctrl+p", "ctrl+p"}));
  const bool closed = RunUntil([&] { return seen.closed && PrintDialogs().empty(); });
  // Comes before the ASSERT on `closed`, which would otherwise leave the function with the timer
  // still pointing at `seen` on the stack.
  g_source_remove(watch);
  ASSERT_TRUE(closed);
  EXPECT_EQ(seen.dialogs.size(), 1U);
  EXPECT_EQ(seen.parent, window_);
  // The page has its keys again once the dialog is gone.
  ASSERT_TRUE(RunUntil([&] { return gtk_window_is_active(window_); }));
  ASSERT_TRUE(Type("ctrl+plus"));
  EXPECT_TRUE(RunUntil([&] { return std::abs(Zoom() - 1.1) < 0.001; })) << Zoom();
}

// The menu owns this list, so it is not freed here, unlike the one in Toplevels. Separators come
// back as WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION.
std::vector<WebKitContextMenuAction> Actions(WebKitContextMenu* menu) {
  std::vector<WebKitContextMenuAction> actions;
  for (GList* it = webkit_context_menu_get_items(menu); it != nullptr; it = it->next) {
    actions.push_back(webkit_context_menu_item_get_stock_action(WEBKIT_CONTEXT_MENU_ITEM(it->data)));
  }
  return actions;
}

bool Has(const std::vector<WebKitContextMenuAction>& actions, WebKitContextMenuAction action) {
  return std::find(actions.begin(), actions.end(), action) != actions.end();
}

TEST_F(BrowserKeysTest, TheContextMenuOffersNothingThatLeavesThePage) {
  ASSERT_NO_FATAL_FAILURE(Open("/logged/page"));
  std::vector<std::vector<WebKitContextMenuAction>> menus;
  // Connected after the browser's own handler: sees the menu as it would be shown, and shows none.
  g_signal_connect(
      View(), "context-menu",
      G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                     gpointer data) -> gboolean {
        static_cast<std::vector<std::vector<WebKitContextMenuAction>>*>(data)->push_back(Actions(menu));
        return TRUE;
      }),
      &menus);
  for (bool dev_tools : {false, true}) {
    web_view_->GetSettings()->SetAreDevToolsEnabled(dev_tools);
    const std::size_t shown = menus.size() + 1;
    ASSERT_TRUE(Xdotool({"click", "3"}));
    ASSERT_TRUE(RunUntil([&] { return menus.size() >= shown; }));
    // A reference into `menus`, valid until the handler appends again. The main loop does not run
    // in the rest of this pass, so that cannot happen while it is used.
    const auto& actions = menus.back();
    EXPECT_TRUE(Has(actions, WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK));
    EXPECT_TRUE(Has(actions, WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD));
    EXPECT_FALSE(Has(actions, WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW));
    EXPECT_FALSE(Has(actions, WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK));
    EXPECT_EQ(Has(actions, WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT), dev_tools);
    ASSERT_FALSE(actions.empty());
    // With the unwanted entries taken out, no separator may be left at either end of the menu.
    EXPECT_NE(actions.front(), WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION);
    EXPECT_NE(actions.back(), WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION);
  }
  // The handler's data is the local `menus`, which the view outlives.
  g_signal_handlers_disconnect_by_data(View(), &menus);
}

bool HasFocusWithin(GtkWindow* window, GtkWidget* widget) {
  // Null when nothing in the window has the focus. A widget is not its own ancestor in GTK, hence
  // the separate comparison.
  GtkWidget* focus = gtk_window_get_focus(window);
  return focus != nullptr && (focus == widget || gtk_widget_is_ancestor(focus, widget));
}

TEST_F(BrowserKeysTest, CtrlFFindsAndCountsAndEscapeGivesThePageTheKeysBack) {
  // "apple" occurs three times here if case is ignored and parts of words count: apple, Apple and
  // pineapple. "pear" occurs once.
  pages_["/fruit"] = {200, "<html><body><p>apple pear Apple</p><p>pineapple</p></body></html>"};
  ASSERT_NO_FATAL_FAILURE(Open("/fruit"));
  auto* browser = static_cast<BrowserController*>(controller_.get());
  FindBar* bar = browser->find_bar();
  // Without the app's texts there is no bar: the key stays the page's.
  ASSERT_TRUE(Type("ctrl+f"));
  ASSERT_TRUE(Type("ctrl+plus"));
  ASSERT_TRUE(RunUntil([&] { return std::abs(Zoom() - 1.1) < 0.001; })) << Zoom();
  EXPECT_FALSE(bar->Visible());

  controller_->SetFindBarTexts({"Find", "{count} found", "None found", "Up", "Down", "Close"});
  ASSERT_TRUE(Type("ctrl+f"));
  // Waits for the entry to have the focus as well, or the letters typed next could go to the page.
  ASSERT_TRUE(RunUntil([&] { return bar->Visible() && HasFocusWithin(window_, bar->entry()); }));
  // Above the page: a pointer over the bar reaches the bar.
  ASSERT_TRUE(RunUntil([&] {
    const auto bounds = BoundsInWindow(bar->widget());
    return bounds && bounds->width > 1;
  }));
  std::string picked;
  EXPECT_TRUE(PointerReaches(bar->widget(), picked)) << picked;
  guint found = 0;
  g_signal_connect(webkit_web_view_get_find_controller(View()), "found-text",
                   G_CALLBACK(+[](WebKitFindController*, guint, gpointer data) { ++*static_cast<guint*>(data); }),
                   &found);
  ASSERT_TRUE(Xdotool({"type", "--delay", "30", "apple"}));
  EXPECT_TRUE(RunUntil([&] { return bar->CountText() == "3 found"; })) << bar->CountText();
  // Lets searches still under way from the typing report in, so that `after_typing` is a settled
  // count and later signals come from the Return keys.
  RunUntil([] { return false; }, 300);
  const guint after_typing = found;
  ASSERT_GT(after_typing, 0U);
  ASSERT_TRUE(Type("Return"));
  ASSERT_TRUE(Type("shift+Return"));
  // At least one more signal for Return and one for shift+Return.
  EXPECT_TRUE(RunUntil([&] { return found >= after_typing + 2; })) << found;
  // Appended to the text in the entry, which becomes "applezz" and matches nothing.
  ASSERT_TRUE(Xdotool({"type", "--delay", "30", "zz"}));
  EXPECT_TRUE(RunUntil([&] { return bar->CountText() == "None found"; })) << bar->CountText();

  ASSERT_TRUE(Type("Escape"));
  ASSERT_TRUE(RunUntil([&] { return !bar->Visible(); }));
  EXPECT_TRUE(HasFocusWithin(window_, GTK_WIDGET(View())));
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_find_controller(View()), &found);
  // Ctrl+F again selects what was searched, so typing replaces it.
  ASSERT_TRUE(Type("ctrl+f"));
  ASSERT_TRUE(RunUntil([&] { return bar->Visible(); }));
  ASSERT_TRUE(Xdotool({"type", "--delay", "30", "pear"}));
  // The entry still held "applezz". Were it not selected, the search would be for "applezzpear"
  // and find none.
  EXPECT_TRUE(RunUntil([&] { return bar->CountText() == "1 found"; })) << bar->CountText();
}

// The dialogs of the test's window other than its own: toplevels transient for it.
std::vector<GtkWindow*> DialogsOf(GtkWindow* parent) {
  std::vector<GtkWindow*> dialogs;
  for (GtkWindow* window : Toplevels()) {
    if (window != parent && gtk_window_get_transient_for(window) == parent &&
        gtk_widget_get_visible(GTK_WIDGET(window))) {
      dialogs.push_back(window);
    }
  }
  return dialogs;
}

// Internal children too: the engine's script dialog is one of the view's.
GtkWidget* LabelWithin(GtkWidget* widget, const std::string& text) {
  if (GTK_IS_LABEL(widget) && text == gtk_label_get_text(GTK_LABEL(widget))) {
    return widget;
  }
  if (!GTK_IS_CONTAINER(widget)) {
    return nullptr;
  }
  // Carries the text in and the widget out, since the C callback cannot capture.
  struct Search {
    const std::string& text;
    GtkWidget* found = nullptr;
  } search{text};
  gtk_container_forall(
      GTK_CONTAINER(widget),
      [](GtkWidget* child, gpointer data) {
        auto* s = static_cast<Search*>(data);
        // The walk over the children cannot be stopped, so after the first match the rest are
        // passed over. The search goes depth first.
        if (s->found == nullptr) {
          s->found = LabelWithin(child, s->text);
        }
      },
      &search);
  return search.found;
}

TEST_F(BrowserKeysTest, AFileInputOpensTheDesktopsFileChooserOverTheWindow) {
  // The input covers the spot at 200,200 where Xdotool clicks.
  pages_["/upload"] = {200,
                       "<input type=file id=f "
                       "style='position:fixed;left:0;top:0;width:600px;height:500px'>"};
  ASSERT_NO_FATAL_FAILURE(Open("/upload"));
  ASSERT_TRUE(DialogsOf(window_).empty());
  ASSERT_TRUE(Xdotool({"click", "1"}));
  GtkWindow* chooser = nullptr;
  ASSERT_TRUE(RunUntil([&] {
    const std::vector<GtkWindow*> dialogs = DialogsOf(window_);
    chooser = dialogs.empty() ? nullptr : dialogs.front();
    return chooser != nullptr;
  }));
  EXPECT_TRUE(GTK_IS_FILE_CHOOSER(chooser)) << G_OBJECT_TYPE_NAME(chooser);
  EXPECT_TRUE(gtk_window_get_modal(chooser));
  gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
  EXPECT_TRUE(RunUntil([&] { return DialogsOf(window_).empty(); }));
}

TEST_F(BrowserKeysTest, AScriptDialogShowsOverThePageAndGivesThePageItsAnswer) {
  pages_["/confirm"] = {200,
                        "<button id=b style='position:fixed;left:0;top:0;width:600px;height:500px'>"
                        "ask</button><script>b.onclick = () => { document.title = "
                        "confirm('Kaydedilsin mi?') ? 'yes' : 'no'; };</script>"};
  ASSERT_NO_FATAL_FAILURE(Open("/confirm"));
  // The two keys give different answers, so the title left by the Escape pass, "no", cannot
  // satisfy the wait for "yes" in the Return pass.
  for (const char* key : {"Escape", "Return"}) {
    ASSERT_TRUE(Xdotool({"click", "1"}));
    ASSERT_TRUE(RunUntil([&] { return LabelWithin(GTK_WIDGET(window_), "Kaydedilsin mi?") != nullptr; }))
        << key;
    ASSERT_TRUE(Type(key));
    const std::string answer = std::string(key) == "Escape" ? "no" : "yes";
    EXPECT_TRUE(RunUntil([&] {
      const char* title = webkit_web_view_get_title(View());
      return title != nullptr && answer == title;
    })) << key;
    // The dialog must be gone before the next pass, whose wait for the label would otherwise be
    // met by the old one.
    EXPECT_TRUE(RunUntil([&] { return LabelWithin(GTK_WIDGET(window_), "Kaydedilsin mi?") == nullptr; }))
        << key;
  }
}

}  // namespace
}  // namespace tilvesen::browser
