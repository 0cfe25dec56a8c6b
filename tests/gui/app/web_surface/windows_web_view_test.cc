// The web surface's placeholder in a real window: the browser is asked for once, after the view has
// been drawn, and the view fills what it is given.
#include "src/web_surface/windows_web_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/main_loop.h"
#include "support/temp_folder.h"
#include "engine/binary_messenger.h"
#include "engine/method_channel.h"

namespace tilvesen {
namespace {

using tilvesen::testing::RunUntil;

// Satisfies the view's environment without side effects: every launch resolves to false at once
// and opens nothing.
class NoLauncher final : public UrlLauncher {
 public:
  engine::Task<bool> launch(std::string) override { co_return false; }
};

// The fixture plays the runner on one side of the hub, while the view under test is given the app
// side.
class WindowsWebViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display; run under xvfb-run"; }

  void SetUp() override {
    _preferences = AppPreferences::loadFrom(_dir.path());
    _runner = std::make_unique<engine::MethodChannel>(_hub.RunnerSide(), WindowsWebViewState::kChannel);
    // Each call from the view is logged by name and then answered with success, so _methods shows
    // what was asked and the view can go on to report onCreated.
    _runner->SetMethodCallHandler([this](const engine::MethodCall& call, engine::MethodResult result) {
      _methods.push_back(call.method);
      result.Success();
    });
  }

  // Runs after the test's local view is gone. _window is still null when a test failed before
  // Show, hence the check.
  void TearDown() override {
    if (_window != nullptr) {
      gtk_widget_destroy(GTK_WIDGET(_window));
    }
  }

  std::unique_ptr<WindowsWebView> MakeView() {
    return std::make_unique<WindowsWebView>(
        WindowsWebViewState::Environment{
            .messenger = _hub.AppSide(),
            .preferences = *_preferences,
            .launcher = _launcher,
            .brightness = [] { return Brightness::dark; },
            .localizations = []() -> const AppLocalizations& { return lookupAppLocalizations("tr"); },
        },
        WebSurfaceCallbacks{
            .onCreated = [this](WebSurfaceController&) { ++_created; },
            .onLoadStarted = [] {},
            .onLoadFinished = [] {},
            .onLoadFailed = [](const LoadError&) {},
            .onPageState = [](const PageState&) {},
            .onNotice = [](const std::string&) {},
        });
  }

  void Show(GtkWidget* child) {
    _window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_default_size(_window, 640, 400);
    gtk_container_add(GTK_CONTAINER(_window), child);
    gtk_widget_show(child);
    gtk_window_present(_window);
  }

  size_t Creates() const { return static_cast<size_t>(std::count(_methods.begin(), _methods.end(), "create")); }

  // Members are destroyed in reverse order, so _runner goes before the hub it talks through.
  engine::MessageHub _hub;
  TempFolder _dir;
  std::unique_ptr<AppPreferences> _preferences;
  std::unique_ptr<engine::MethodChannel> _runner;
  NoLauncher _launcher;
  GtkWindow* _window = nullptr;
  std::vector<std::string> _methods;
  int _created = 0;
};

TEST_F(WindowsWebViewTest, TheBrowserIsCreatedOnceAfterTheViewWasDrawn) {
  auto view = MakeView();
  // The condition is never true, so this just runs the main loop for 300 ms. A browser requested
  // too early would show up as a "create" in that time.
  RunUntil([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(Creates(), 0u) << "created before the view was on screen";

  Show(view->widget());
  ASSERT_TRUE(RunUntil([&] { return _created == 1; }));
  EXPECT_TRUE(gtk_widget_get_mapped(view->widget()));
  EXPECT_EQ(Creates(), 1u);

  // Hidden and shown again: no second browser.
  gtk_widget_set_visible(view->widget(), FALSE);
  // Showing and queueing a draw repeats what led to the first request. The count must stay at 1
  // after another 300 ms, not rise to 2.
  gtk_widget_set_visible(view->widget(), TRUE);
  gtk_widget_queue_draw(view->widget());
  RunUntil([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(Creates(), 1u);
}

TEST_F(WindowsWebViewTest, ThePlaceholderFillsItsSpaceAndTakesNoFocus) {
  auto view = MakeView();
  Show(view->widget());
  // GTK reports a width of 1 before layout, so a larger value means the allocation has really
  // happened and can be compared.
  ASSERT_TRUE(RunUntil([&] { return gtk_widget_get_allocated_width(view->widget()) > 1; }));
  int windowWidth = 0;
  int windowHeight = 0;
  gtk_window_get_size(_window, &windowWidth, &windowHeight);
  EXPECT_EQ(gtk_widget_get_allocated_width(view->widget()), windowWidth);
  // The window asks for 640 by 400; the height check accepts 300 or more instead of demanding an
  // exact match.
  EXPECT_GE(gtk_widget_get_allocated_height(view->widget()), 300);
  EXPECT_FALSE(gtk_widget_get_can_focus(view->widget()));
}

TEST_F(WindowsWebViewTest, AGoneViewLeavesNoHandlerOnTheChannel) {
  auto view = MakeView();
  Show(view->widget());
  ASSERT_TRUE(RunUntil([&] { return _created == 1; }));
  // The window lets go of the widget before the view is destroyed, so the container no longer
  // holds it when the channel is probed.
  gtk_container_remove(GTK_CONTAINER(_window), view->widget());
  view.reset();
  std::optional<engine::MethodReply> reply;
  // The runner calls towards the app here. A handler left behind would answer in some other way
  // than kMissingHandler, and could touch the destroyed view.
  _runner->InvokeMethod("loadStarted", {}, [&](engine::MethodReply r) { reply = std::move(r); });
  ASSERT_TRUE(RunUntil([&] { return reply.has_value(); }));
  EXPECT_EQ(reply->kind, engine::MethodReply::Kind::kMissingHandler);
}

}  // namespace
}  // namespace tilvesen
