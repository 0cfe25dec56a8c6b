/*
 * Starts a real app library through ViewController and checks the link between app and runner over
 * its whole life: first frame, method calls, window state and shutdown. The test holds the
 * runner's end of a channel, asks the app to describe itself, then shows and hides a GTK window
 * and watches what each side hears. Teardown order matters, since the channel uses the engine's
 * messenger and the engine is reached through the controller.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <vector>

#include "support/main_loop.h"
#include "engine/embedding.h"
#include "engine/method_channel.h"

namespace tilvesen::engine {
namespace {

using tilvesen::testing::Drain;
using tilvesen::testing::RunUntil;

class EmbeddingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp also skips the test body, so machines without a display report a skip, not
    // a failure.
    if (!gtk_init_check(nullptr, nullptr)) {
      GTEST_SKIP() << "no display";
    }
  }
};

TEST_F(EmbeddingTest, RunsTheAppAndLinksBothSides) {
  // The empty second argument is deliberate: the app must get both "--a" and "" back in its list,
  // not a list with the blank dropped.
  ProjectDescription project{"/opt/tilvesen/data/assets", FIXTURE_APP, {"--a", ""}};
  auto controller = ViewController::Create(project);
  ASSERT_NE(controller, nullptr);
  Engine* engine = controller->GetEngine();

  bool framed = false;
  // No window exists yet, so the first frame has to come without the view being on screen.
  engine->SetNextFrameCallback([&] { framed = true; });
  ASSERT_TRUE(RunUntil([&] { return framed; }));

  std::vector<int32_t> lifecycle;
  bool shutdownSeen = false;
  // The runner's channels go before the engine that carries them.
  auto channelOwner = std::make_unique<MethodChannel>(engine->GetMessenger(), "test/echo");
  MethodChannel& channel = *channelOwner;
  channel.SetMethodCallHandler([&](const MethodCall& call, MethodResult result) {
    if (call.method == "lifecycle") {
      lifecycle.push_back(*call.arguments.GetIf<int32_t>());
    } else if (call.method == "shutdown") {
      shutdownSeen = true;
    }
    result.Success();
  });

  std::optional<MethodReply> reply;
  channel.InvokeMethod("describe", {}, [&](MethodReply r) { reply = std::move(r); });
  ASSERT_TRUE(RunUntil([&] { return reply.has_value(); }));
  ASSERT_TRUE(reply->IsSuccess());
  EXPECT_EQ(*reply->value.Find("arguments"), EncodableValue(EncodableList{"--a", ""}));
  // The app joins its own "/assets/sounds/x.wav" to the project's assets path, which is why
  // "assets" appears twice.
  EXPECT_EQ(*reply->value.Find("chime"), EncodableValue("/opt/tilvesen/data/assets/assets/sounds/x.wav"));

  // Shown, then hidden: the app hears both, and the runner hears the window's state.
  std::vector<WindowState> states;
  engine->SetWindowStateHandler([&](const WindowState& state) { states.push_back(state); });
  // With no window around the view, the state is still the default one.
  EXPECT_EQ(engine->GetWindowState(), WindowState{});
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(window), controller->GetView());
  gtk_window_present(GTK_WINDOW(window));
  // Waiting for a first entry also makes the later lifecycle.back() calls valid.
  ASSERT_TRUE(RunUntil([&] { return !lifecycle.empty(); }));
  // Only "not hidden" is required, because whether a new window gets focus depends on the window
  // manager.
  EXPECT_NE(lifecycle.back(), static_cast<int32_t>(AppLifecycleState::kHidden));
  ASSERT_FALSE(states.empty());
  EXPECT_TRUE(states.back().visible);
  EXPECT_EQ(engine->GetWindowState(), states.back());
  gtk_widget_set_visible(window, FALSE);
  ASSERT_TRUE(RunUntil([&] { return lifecycle.back() == static_cast<int32_t>(AppLifecycleState::kHidden); }));
  EXPECT_FALSE(states.back().visible);

  // Shutting down runs the app's handler; what it sends then dies with the link.
  channelOwner.reset();
  // With the channel already gone, a shutdown message has no handler to reach, so shutdownSeen
  // must stay false even after the loop is drained.
  controller.reset();
  Drain();
  EXPECT_FALSE(shutdownSeen);
  gtk_widget_destroy(window);
  Drain();
}

TEST_F(EmbeddingTest, RefusesAnAppThatCannotStart) {
  // One path does not exist; the other normally exists but is plain text, not a loadable library.
  // Both must give a null controller.
  for (const char* library : {"/nonexistent/app.so", "/etc/hostname"}) {
    EXPECT_EQ(ViewController::Create(ProjectDescription{"", library, {}}), nullptr) << library;
  }
}

}  // namespace
}  // namespace tilvesen::engine
