#include "src/home/home_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "support/main_loop.h"
#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "engine/task.h"
#include "support/gtk_test_support.h"
#include "src/presentation/loading_view.h"
#include "src/presentation/status_text.h"
#include "src/web_surface/web_config.h"

namespace tilvesen {
namespace {

using testing::iterateUntil;
using testing::ShownWindow;
using Log = std::vector<std::string>;

// Every widget below `root` (and `root` itself) that matches.
void collect(GtkWidget* root, const std::function<bool(GtkWidget*)>& match, std::vector<GtkWidget*>& out) {
  if (match(root)) {
    out.push_back(root);
  }
  if (!GTK_IS_CONTAINER(root)) {
    return;
  }
  std::vector<GtkWidget*> children;
  gtk_container_forall(
      GTK_CONTAINER(root),
      +[](GtkWidget* child, gpointer list) { static_cast<std::vector<GtkWidget*>*>(list)->push_back(child); },
      &children);
  for (GtkWidget* child : children) {
    collect(child, match, out);
  }
}

std::vector<GtkWidget*> byCssName(GtkWidget* root, const char* name) {
  std::vector<GtkWidget*> out;
  collect(
      root,
      [name](GtkWidget* w) { return g_strcmp0(gtk_widget_class_get_css_name(GTK_WIDGET_GET_CLASS(w)), name) == 0; },
      out);
  return out;
}

GtkWidget* firstChild(GtkWidget* container) {
  GList* children = gtk_container_get_children(GTK_CONTAINER(container));
  GtkWidget* first = children != nullptr ? GTK_WIDGET(children->data) : nullptr;
  g_list_free(children);
  return first;
}

// The window as the focused one of the desktop. (No window manager hands out the focus here, and the
// X server's follows the pointer.)
void focusWindow(GtkWindow* window) {
  GdkEvent* focusIn = gdk_event_new(GDK_FOCUS_CHANGE);
  focusIn->focus_change.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(window))));
  focusIn->focus_change.in = TRUE;
  gtk_widget_send_focus_change(GTK_WIDGET(window), focusIn);
  gdk_event_free(focusIn);
}

// A key press as the X server would deliver it to `window`: GTK hands it to the focused widget and
// then to each of its parents.
void pressKey(GtkWidget* window, guint keyval, GdkModifierType state) {
  GdkDisplay* display = gtk_widget_get_display(window);
  GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
  event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
  event->key.send_event = TRUE;
  event->key.time = GDK_CURRENT_TIME;
  event->key.state = state;
  event->key.keyval = keyval;
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &count) && count > 0) {
    event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
  }
  g_free(keys);
  gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
  gtk_main_do_event(event);
  gdk_event_free(event);
}

// A press and release of mouse `button` in the middle of `widget`, delivered to the window it draws
// in; from there GTK passes it up through the widget's parents.
void clickButton(GtkWidget* widget, guint button) {
  GdkDisplay* display = gtk_widget_get_display(widget);
  GdkWindow* window = gtk_widget_get_window(widget);
  GtkAllocation allocation;
  gtk_widget_get_allocation(widget, &allocation);
  // A widget without a window of its own is placed in its parent's window.
  const bool ownWindow = gtk_widget_get_has_window(widget);
  const double x = (ownWindow ? 0 : allocation.x) + allocation.width / 2.0;
  const double y = (ownWindow ? 0 : allocation.y) + allocation.height / 2.0;
  for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    event->button.window = GDK_WINDOW(g_object_ref(window));
    event->button.send_event = TRUE;
    event->button.time = GDK_CURRENT_TIME;
    event->button.x = x;
    event->button.y = y;
    event->button.button = button;
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    gdk_event_set_device(event, pointer);
    gdk_event_set_source_device(event, pointer);
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
}

GtkWidget* buttonLabelled(GtkWidget* root, std::string_view label) {
  std::vector<GtkWidget*> out;
  collect(
      root,
      [label](GtkWidget* w) {
        return GTK_IS_BUTTON(w) && gtk_widget_get_visible(w) && gtk_button_get_label(GTK_BUTTON(w)) != nullptr &&
               label == gtk_button_get_label(GTK_BUTTON(w));
      },
      out);
  return out.empty() ? nullptr : out.front();
}

bool showsText(GtkWidget* root, std::string_view text) {
  std::vector<GtkWidget*> out;
  collect(
      root,
      [text](GtkWidget* w) {
        return GTK_IS_LABEL(w) && gtk_widget_is_drawable(w) && text == gtk_label_get_label(GTK_LABEL(w));
      },
      out);
  return !out.empty();
}

// The runner's side of the web view channel: records each command as one line ("load URL",
// "setCovered 1", ...) and answers like the host; events are sent as the host sends them.
class HomeScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { Open(""); }
  void Open(const std::string& preferences) {
    window_.reset();
    app_.reset();
    log_.clear();
    if (!preferences.empty()) {
      std::ofstream(dir_.path() / "shared_preferences.json") << preferences;
    }
    runner_ = std::make_unique<engine::MethodChannel>(hub_.RunnerSide(), WindowsWebViewState::kChannel);
    runner_->SetMethodCallHandler([this](const engine::MethodCall& call, engine::MethodResult result) {
      std::string line = call.method;
      if (const auto* url = call.arguments.Find("url"); url != nullptr && call.method == "load") {
        line += " " + *url->GetIf<std::string>();
      }
      if (const auto* covered = call.arguments.Find("covered")) {
        line += *covered->GetIf<bool>() ? " 1" : " 0";
      }
      if (call.method != "setAppearance" && call.method != "executeScript") {
        log_.push_back(line);
      }
      if (call.method == "canGoBack") {
        result.Success(history_);
      } else {
        result.Success();
      }
    });
    app_ = std::make_unique<TilvesenApp>(AppPreferences::loadFrom(dir_.path()), [this](TilvesenApp& root) {
      return HomeScreen::create(root, lifecycle_, hub_.AppSide());
    });
    window_ = std::make_unique<ShownWindow>(app_->widget(), 900, 700);
    focusWindow(window_->window());
    // The browser is asked for after the first frame; from then on commands reach it.
    ASSERT_TRUE(iterateUntil([this] { return !log_.empty() && log_.front() == "create"; }));
    testing::Drain();
    log_.clear();
  }
  void TearDown() override {
    window_.reset();
    app_.reset();
  }

  // A finished navigation as the host reports it; `status` 0 leaves the HTTP status out.
  void Finished(bool success, const std::string& url, int webErrorStatus, int status = 0) {
    engine::EncodableMap arguments{{"success", success}, {"url", url}, {"webErrorStatus", webErrorStatus}};
    if (status != 0) {
      arguments[engine::EncodableValue("httpStatusCode")] = status;
    }
    runner_->InvokeMethod("loadFinished", engine::EncodableValue(std::move(arguments)));
    testing::Drain();
  }

  GtkWidget* root() const { return app_->widget(); }

  TempFolder dir_;
  engine::MessageHub hub_;
  std::unique_ptr<engine::MethodChannel> runner_;
  AppLifecycle lifecycle_;
  Log log_;
  bool history_ = false;
  std::unique_ptr<TilvesenApp> app_;
  std::unique_ptr<ShownWindow> window_;
};

TEST_F(HomeScreenTest, LoadingFirstThenTheStatusViewWithItsActions) {
  ASSERT_EQ(byCssName(root(), "loading-view").size(), 1u);
  const AppLocalizations& texts = app_->localizations();
  const std::string page = "https://tilvesen.example/ders/3";

  // WebView2's "cannot connect" (12), as the host reports a refused connection.
  Finished(false, page, 12);
  const StatusText status = statusText(texts, LoadErrorKind::cannotConnect);
  ASSERT_TRUE(iterateUntil([&] { return showsText(root(), status.title); }));
  EXPECT_FALSE(gtk_widget_get_visible(byCssName(root(), "loading-view").front()));
  EXPECT_EQ(log_, (Log{"setCovered 1"}));

  GtkWidget* retry = buttonLabelled(root(), texts.tryAgainButton());
  ASSERT_NE(retry, nullptr);
  EXPECT_TRUE(iterateUntil([&] { return gtk_widget_has_focus(retry); }));
  g_signal_emit_by_name(retry, "clicked");
  testing::Drain();
  EXPECT_EQ(log_, (Log{"setCovered 1", "setCovered 0", "load " + page}));
  EXPECT_FALSE(showsText(root(), status.title));
  EXPECT_TRUE(gtk_widget_get_visible(byCssName(root(), "loading-view").front()));
}

// Once the splash is over no loading view is made again, and nothing of it stays: the decoded
// logo goes too.
TEST_F(HomeScreenTest, TheDecodedLogoGoesWithTheSplash) {
  const std::filesystem::path png = dir_.path() / "logo.png";
  g_autoptr(GdkPixbuf) image = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 4, 4);
  gdk_pixbuf_fill(image, 0xFFFFFFFF);
  ASSERT_TRUE(gdk_pixbuf_save(image, png.c_str(), "png", nullptr, nullptr));
  engine::Spawn(LoadingView::precacheLogo(png.string()));
  ASSERT_TRUE(iterateUntil([] { return LoadingView::cachedLogo() != nullptr; }));

  Finished(true, WebConfig::home(), 0, 200);
  ASSERT_TRUE(iterateUntil([&] { return byCssName(root(), "loading-view").empty(); }, 15000));
  EXPECT_EQ(LoadingView::cachedLogo(), nullptr);
}

TEST_F(HomeScreenTest, NotFoundOffersTheHomePage) {
  const AppLocalizations& texts = app_->localizations();
  Finished(true, "https://tilvesen.example/yok", 0, 404);
  GtkWidget* home = nullptr;
  ASSERT_TRUE(iterateUntil([&] { return (home = buttonLabelled(root(), texts.goHomeButton())) != nullptr; }));
  g_signal_emit_by_name(home, "clicked");
  testing::Drain();
  EXPECT_EQ(log_.back(), "load " + WebConfig::home());
}

TEST_F(HomeScreenTest, AltLeftIsABackRequest) {
  Finished(true, "https://tilvesen.example/x", 0, 500);
  history_ = true;
  GtkWidget* screen = firstChild(root());
  GtkWidget* window = GTK_WIDGET(window_->window());
  // The status view's button has the focus: the key reaches the screen through it.
  ASSERT_TRUE(iterateUntil([&] {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
    return focus != nullptr && gtk_widget_is_ancestor(focus, screen);
  }));
  // Left alone, or with another modifier, is no back request.
  pressKey(window, GDK_KEY_Left, static_cast<GdkModifierType>(0));
  pressKey(window, GDK_KEY_Left, static_cast<GdkModifierType>(GDK_MOD1_MASK | GDK_CONTROL_MASK));
  testing::Drain();
  EXPECT_EQ(log_, (Log{"setCovered 1"}));
  pressKey(window, GDK_KEY_Left, GDK_MOD1_MASK);
  testing::Drain();
  EXPECT_EQ(log_, (Log{"setCovered 1", "canGoBack", "setCovered 0", "goBack"}));
}

TEST_F(HomeScreenTest, TheMouseBackButtonIsABackRequest) {
  const AppLocalizations& texts = app_->localizations();
  Finished(true, "https://tilvesen.example/x", 0, 500);
  history_ = true;
  const StatusText status = statusText(texts, LoadErrorKind::serverError);
  std::vector<GtkWidget*> titles;
  ASSERT_TRUE(iterateUntil([&] {
    titles.clear();
    collect(
        root(),
        [&](GtkWidget* w) {
          return GTK_IS_LABEL(w) && gtk_widget_is_drawable(w) && status.title == gtk_label_get_label(GTK_LABEL(w));
        },
        titles);
    // Its layer's window is shown once the layer has its size; until then no event reaches it.
    return !titles.empty() && gdk_window_is_viewable(gtk_widget_get_window(titles.front()));
  }));
  // The first button is a click, not a back request.
  clickButton(titles.front(), 1);
  testing::Drain();
  EXPECT_EQ(log_, (Log{"setCovered 1"}));
  clickButton(titles.front(), 8);
  testing::Drain();
  EXPECT_EQ(log_, (Log{"setCovered 1", "canGoBack", "setCovered 0", "goBack"}));
}

TEST_F(HomeScreenTest, StatusAndLoadingInTurkishAndArabic) {
  for (const char* language : {"tr", "ar"}) {
    Open(std::string(R"({"page_lang":")") + language + R"("})");
    ASSERT_EQ(app_->language(), language);
    ASSERT_TRUE(iterateUntil([&] { return gtk_widget_get_mapped(root()); }));
    testing::Rendered(root()).savePng(testing::screenshotPath(std::string("home-loading-") + language));
    Finished(false, "https://tilvesen.example/", 12);
    const StatusText status = statusText(app_->localizations(), LoadErrorKind::cannotConnect);
    ASSERT_TRUE(iterateUntil([&] { return showsText(root(), status.title); })) << language;
    GtkWidget* retry = buttonLabelled(root(), app_->localizations().tryAgainButton());
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(gtk_widget_get_direction(retry), language == std::string("ar") ? GTK_TEXT_DIR_RTL : GTK_TEXT_DIR_LTR);
    iterateUntil([] { return false; }, 200);
    EXPECT_TRUE(testing::Rendered(root()).savePng(testing::screenshotPath(std::string("home-status-") + language)));
  }
}

// An accessibility client of the session that prints the text of every notification shown, one
// line each: what the screen reader speaks.
class AnnouncementListener {
 public:
  AnnouncementListener() {
    GError* error = nullptr;
    _process = g_subprocess_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE, &error, "/usr/bin/python3",
                                TILVESEN_NOTIFICATIONS_SCRIPT, "--timeout", "20", nullptr);
    g_clear_error(&error);
    if (_process != nullptr) {
      _lines = g_data_input_stream_new(g_subprocess_get_stdout_pipe(_process));
      _readNext();
    }
  }
  ~AnnouncementListener() {
    _self.reset();
    if (_process != nullptr) {
      g_subprocess_force_exit(_process);
      g_object_unref(_lines);
      g_object_unref(_process);
    }
  }
  bool ready() {
    return iterateUntil([this] { return !_said.empty() && _said.front() == "ready"; }, 15000);
  }
  std::vector<std::string> said() const { return {_said.begin() + (_said.empty() ? 0 : 1), _said.end()}; }

 private:
  void _readNext() {
    auto* pending = new std::weak_ptr<AnnouncementListener*>(_self);
    g_data_input_stream_read_line_async(
        _lines, G_PRIORITY_DEFAULT, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<std::weak_ptr<AnnouncementListener*>> token(
              static_cast<std::weak_ptr<AnnouncementListener*>*>(data));
          char* line = g_data_input_stream_read_line_finish(G_DATA_INPUT_STREAM(source), result, nullptr, nullptr);
          auto self = token->lock();
          if (line == nullptr || !self) {
            g_free(line);
            return;
          }
          AnnouncementListener* listener = *self;
          listener->_said.emplace_back(line);
          g_free(line);
          listener->_readNext();
        },
        pending);
  }

  // A read still under way after the listener is gone finds this empty.
  std::shared_ptr<AnnouncementListener*> _self = std::make_shared<AnnouncementListener*>(this);
  GSubprocess* _process = nullptr;
  GDataInputStream* _lines = nullptr;
  std::vector<std::string> _said;
};

// Whether the listener starts after the screen's objects exist or before: each new kind is heard once.
TEST_F(HomeScreenTest, NewKindsOfErrorReachTheScreenReader) {
  // The screen as it reads: title, explanation, code line.
  auto said = [&](LoadErrorKind kind, std::string_view code) {
    const StatusText status = statusText(app_->localizations(), kind);
    return std::string(status.title) + ". " + std::string(status.body) + " " + app_->localizations().errorCode(code);
  };
  auto expectHeard = [&](const AnnouncementListener& listener) {
    Finished(false, "https://tilvesen.example/", 12);
    Finished(false, "https://tilvesen.example/", 12);
    Finished(true, "https://tilvesen.example/", 0, 503);
    Finished(true, "https://tilvesen.example/", 0, 200);
    Finished(false, "https://tilvesen.example/", 12);
    const std::vector<std::string> heard = {said(LoadErrorKind::cannotConnect, "WV2 12"),
                                            said(LoadErrorKind::serverBusy, "HTTP 503"),
                                            said(LoadErrorKind::cannotConnect, "WV2 12")};
    // The loading view speaks for itself; only the screen's announcer counts here.
    const std::string loading(app_->localizations().loadingLabel());
    auto announced = [&] {
      std::vector<std::string> out;
      for (const auto& line : listener.said()) {
        if (line != loading) {
          out.push_back(line);
        }
      }
      return out;
    };
    EXPECT_TRUE(iterateUntil([&] { return announced().size() >= heard.size(); }, 10000));
    iterateUntil([] { return false; }, 300);
    EXPECT_EQ(announced(), heard);
  };
  {
    AnnouncementListener listener;
    ASSERT_TRUE(listener.ready());
    expectHeard(listener);
  }
  {
    AnnouncementListener listener;
    ASSERT_TRUE(listener.ready());
    Open("");
    expectHeard(listener);
  }
}

}  // namespace
}  // namespace tilvesen
