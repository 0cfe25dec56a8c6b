// The program under a Wayland compositor with no X server anywhere: GTK has to pick Wayland itself.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "e2e/harness/e2e_test.h"

namespace tilvesen::e2e {
namespace {

namespace fs = std::filesystem;

class WaylandTest : public E2eTest {
 protected:
  std::string DisplayKind() const override { return "wayland"; }

  static std::vector<std::string> FileLines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      lines.push_back(line);
    }
    return lines;
  }
  static std::string Last(const std::vector<std::string>& lines) { return lines.empty() ? "" : lines.back(); }
};

TEST_F(WaylandTest, SessionHasACompositorAndNoXServer) {
  EXPECT_EQ(sandbox().Value("DISPLAY"), "");
  EXPECT_EQ(sandbox().Value("GDK_BACKEND"), "");
  const std::string runtime = sandbox().Value("XDG_RUNTIME_DIR");
  const std::string socket = runtime + "/" + sandbox().Value("WAYLAND_DISPLAY");
  EXPECT_TRUE(RunInside({"test", "-S", socket}).ok()) << socket;
  EXPECT_EQ(RunInside({"stat", "-c", "%a", runtime}).out, "700\n");
  EXPECT_FALSE(RunInside({"xdpyinfo"}, 10s).ok());
  EXPECT_FALSE(RunInside({"sh", "-c", "ls /tmp/.X11-unix/X* 2>/dev/null"}, 10s).ok());
}

// The compositor itself reports the window as mapped, and its pixels differ from the desktop's
// there: the page reached the screen.
TEST_F(WaylandTest, TheWindowReachesTheCompositorAndShowsThePage) {
  TILVESEN_E2E_REQUIRE_APP();
  std::optional<fs::path> desktop = Screenshot("desktop");
  ASSERT_TRUE(desktop);
  ASSERT_TRUE(StartApp());
  std::optional<CompositorWindow> window = WaitForCompositorWindow("Tilvesen", 60s);
  ASSERT_TRUE(window) << CompositorScene() << app()->Output();
  // The desktop finds the app's .desktop file and icon by this id.
  EXPECT_EQ(window->appId, "com.tessaro.Tilvesen");
  EXPECT_TRUE(WaitForAccessibleWindow("Tilvesen", 30s)) << AccessibleTree();
  ASSERT_TRUE(WaitForReport([](const nlohmann::json& r) { return r.value("kind", "") == "load"; }, 60s))
      << app()->Output();

  std::optional<fs::path> shown = Screenshot("window");
  ASSERT_TRUE(shown);
  const std::string area = std::to_string(window->width) + "x" + std::to_string(window->height) + "+" +
                           std::to_string(window->x) + "+" + std::to_string(window->y);
  // compare prints the number of differing pixels on stderr, and exits 1 when there are some.
  RunResult differing = RunInside(
      {"compare", "-metric", "AE", "-fuzz", "10%", "-extract", area, desktop->string(), shown->string(), "null:"}, 30s);
  ASSERT_LE(differing.exitCode, 1) << differing.err;
  EXPECT_GT(std::stod(differing.err), 0.5 * window->width * window->height) << area << " " << differing.err;
  EXPECT_TRUE(app()->Running()) << app()->Output();
}

// Wayland tells a client nothing when its window is minimised, and GTK 3 never marks it so there:
// the app has to see it from the compositor no longer letting its frames through. weston lets a
// client ask to be minimised (the title bar's button) but has no way back for a seatless session,
// so this covers the going; the coming back is the frame watch's own test.
TEST_F(WaylandTest, MinimisingTheWindowReleasesTheIdleInhibitionAndHidesTheBrowser) {
  TILVESEN_E2E_REQUIRE_APP();
  const fs::path calls = sandbox().workdir() / "logs" / "session-manager.calls";
  auto manager = StartInside({(sandbox().scripts() / "session-manager").string(), calls.string()}, "session-manager");
  ASSERT_TRUE(manager);
  ASSERT_TRUE(WaitUntil([&] { return !FileLines(calls).empty(); }, 15s)) << manager->Output();
  // GNOME's title bars have no minimise button unless asked (KDE's and others' have one); GTK
  // reads the layout from this setting under Wayland.
  RunResult layout = RunInside(
      {"gsettings", "set", "org.gnome.desktop.wm.preferences", "button-layout", "appmenu:minimize,maximize,close"});
  ASSERT_TRUE(layout.ok()) << layout.err;
  ASSERT_TRUE(StartApp());
  ASSERT_TRUE(WaitForCompositorWindow("Tilvesen", 60s)) << CompositorScene() << app()->Output();
  ASSERT_TRUE(WaitForReport([](const nlohmann::json& r) { return r.value("kind", "") == "load"; }, 60s))
      << app()->Output();
  // GTK's idle flag is 8. Shown without the keyboard (weston's headless session has no seat), the
  // window keeps it: its frames go through.
  ASSERT_TRUE(WaitUntil([&] { return Last(FileLines(calls)).starts_with("Inhibit 1 8 "); }, 30s))
      << ::testing::PrintToString(FileLines(calls));
  ASSERT_TRUE(WaitUntil([&] { return BrowserShown(); }, 30s)) << AccessibleTree();
  EXPECT_EQ(FileLines(calls).size(), 2u) << ::testing::PrintToString(FileLines(calls));

  // GTK draws the title bar under Wayland; its button asks the compositor to minimise.
  ASSERT_TRUE(PressAccessible("Minimize")) << AccessibleTree();
  EXPECT_TRUE(WaitUntil([&] { return !WaitForCompositorWindow("Tilvesen", 0s); }, 10s)) << CompositorScene();
  EXPECT_TRUE(WaitUntil([&] { return Last(FileLines(calls)) == "Uninhibit 1"; }, 20s))
      << ::testing::PrintToString(FileLines(calls));
  EXPECT_TRUE(WaitUntil([&] { return !BrowserShown(); }, 20s)) << AccessibleTree();
  Screenshot("minimised");
  EXPECT_TRUE(app()->Running()) << app()->Output();
}

// The launch context under Wayland asks the compositor for an activation token where it offers
// xdg-activation; weston 10 does not, so the browser gets none, and the link still opens.
TEST_F(WaylandTest, LinksOpenInTheBrowserWhereTheCompositorGivesNoToken) {
  TILVESEN_E2E_REQUIRE_APP();
  ASSERT_TRUE(SetScenario(
      {{"faults",
        {{{"path", "/"}, {"kind", "redirect"}, {"location", "/kopru?handler=googleSignIn"}, {"times", 1}}}}}));
  ASSERT_TRUE(StartApp());
  ASSERT_TRUE(WaitUntil([&] { return !BrowserLaunches().empty(); }, 60s)) << app()->Output();
  EXPECT_EQ(BrowserLaunches().front(), "DESKTOP_STARTUP_ID= XDG_ACTIVATION_TOKEN=");
  EXPECT_THAT(BrowserUrls(), ::testing::ElementsAre(::testing::StartsWith(hosts().Https("/giris/uygulama?"))));
  EXPECT_TRUE(app()->Running()) << app()->Output();
}

// A state saved in an X session carries a position, which Wayland lets no window take: the
// program starts with the saved size, ends cleanly, and saves the size it had.
TEST_F(WaylandTest, AStateSavedUnderX11GivesTheSizeOnly) {
  TILVESEN_E2E_REQUIRE_APP();
  const fs::path state = fs::path(sandbox().Value("XDG_DATA_HOME")) / "Tessaro" / "Tilvesen" / "window_state.json";
  fs::create_directories(state.parent_path());
  std::ofstream(state) << R"({"width":1000,"height":640,"x":230,"y":140,"maximized":false})";
  ASSERT_TRUE(StartApp());
  ASSERT_TRUE(WaitForCompositorWindow("Tilvesen", 60s)) << CompositorScene() << app()->Output();
  app()->Stop(10s);
  std::optional<int> status = app()->Wait(1s);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 0) << app()->Output();
  std::ifstream in(state);
  nlohmann::json saved = nlohmann::json::parse(in, nullptr, false);
  EXPECT_EQ(saved, (nlohmann::json{{"width", 1000}, {"height", 640}, {"maximized", false}})) << saved.dump();
}

}  // namespace
}  // namespace tilvesen::e2e
