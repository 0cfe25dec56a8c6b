// The program as a desktop app: one instance per session, and the window where it was left.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "e2e/harness/e2e_test.h"

namespace tilvesen::e2e {
namespace {

namespace fs = std::filesystem;

struct Geometry {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Geometry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Geometry& g) {
  return out << g.width << "x" << g.height << "+" << g.x << "+" << g.y;
}

class DesktopTest : public E2eTest {
 protected:
  // The one visible window titled `title`, as xdotool names it.
  std::optional<std::string> VisibleWindow(const std::string& title, std::chrono::milliseconds bound = 30s) {
    std::optional<std::string> id;
    WaitUntil(
        [&] {
          RunResult found = RunInside({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}, 10s);
          std::istringstream lines(found.out);
          std::string first;
          if (found.ok() && std::getline(lines, first) && !first.empty()) {
            id = first;
          }
          return id.has_value();
        },
        bound, 250ms);
    return id;
  }

  std::optional<Geometry> GeometryOf(const std::string& id) {
    RunResult info = RunInside({"xwininfo", "-id", id}, 10s);
    if (!info.ok()) {
      return std::nullopt;
    }
    Geometry g;
    int found = 0;
    std::istringstream lines(info.out);
    for (std::string line; std::getline(lines, line);) {
      for (auto [label, field] : {std::pair{"Absolute upper-left X:", &g.x}, std::pair{"Absolute upper-left Y:", &g.y},
                                  std::pair{"Width:", &g.width}, std::pair{"Height:", &g.height}}) {
        if (auto at = line.find(label); at != std::string::npos) {
          *field = std::stoi(line.substr(at + std::strlen(label)));
          ++found;
        }
      }
    }
    return found == 4 ? std::optional(g) : std::nullopt;
  }

  // Whether window `upper` is stacked above `lower`: by the window manager's stacking list (bottom
  // to top) when there is one, else by the root's children (listed from the top).
  bool IsAbove(const std::string& upper, const std::string& lower) {
    auto hex = [](const std::string& id) {
      std::ostringstream out;
      out << "0x" << std::hex << std::stoul(id);
      return out.str();
    };
    RunResult stacking = RunInside({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"}, 10s);
    bool managed = stacking.ok() && stacking.out.find("# 0x") != std::string::npos;
    std::string listing = managed ? stacking.out : RunInside({"xwininfo", "-root", "-children"}, 10s).out;
    if (managed) {
      std::replace(listing.begin(), listing.end(), '\n', ',');
    }
    const std::string end = managed ? "," : " ";
    size_t upperAt = listing.find(hex(upper) + end);
    size_t lowerAt = listing.find(hex(lower) + end);
    EXPECT_NE(upperAt, std::string::npos) << listing;
    EXPECT_NE(lowerAt, std::string::npos) << listing;
    return upperAt != std::string::npos && lowerAt != std::string::npos &&
           (managed ? upperAt > lowerAt : upperAt < lowerAt);
  }

  std::string FocusedWindow() {
    RunResult focus = RunInside({"xdotool", "getwindowfocus"}, 10s);
    return focus.ok() ? focus.out.substr(0, focus.out.find('\n')) : std::string();
  }

  fs::path StateFile() { return fs::path(sandbox().Value("XDG_DATA_HOME")) / "Tessaro" / "Tilvesen" / "window_state.json"; }

  void WriteState(const std::string& text) {
    fs::create_directories(StateFile().parent_path());
    std::ofstream(StateFile()) << text;
  }

  // A real window manager on the sandbox's display (one that places new windows itself and
  // reparents them), for the cases that behave differently under one.
  bool StartWindowManager() {
    window_manager_ = StartInside({"openbox", "--sm-disable"}, "openbox");
    return window_manager_ != nullptr &&
           WaitUntil([&] { return RunInside({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, 10s).out.find("window id") !=
                                  std::string::npos; },
                     10s);
  }

  void SecondStartRaisesTheFirstWindow();
  void WindowComesBackWhereItWasLeft(bool underWindowManager);

  // Ends the program as the session does at logout, and expects it to go cleanly.
  void StopApp() {
    app()->Stop(10s);
    std::optional<int> status = app()->Wait(1s);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0) << app()->Output();
  }

  std::unique_ptr<InsideProcess> window_manager_;
};

void DesktopTest::SecondStartRaisesTheFirstWindow() {
  ASSERT_TRUE(StartApp());
  std::optional<std::string> window = VisibleWindow("Tilvesen");
  ASSERT_TRUE(window);
  // Another program's window covers it and has the keyboard.
  std::unique_ptr<InsideProcess> cover =
      StartInside({"xmessage", "-geometry", "1920x1080+0+0", "-title", "cover", "covering"}, "cover");
  std::optional<std::string> coverWindow = VisibleWindow("cover");
  ASSERT_TRUE(coverWindow);
  ASSERT_TRUE(RunInside({"xdotool", "windowfocus", "--sync", *coverWindow}, 10s).ok());
  ASSERT_EQ(FocusedWindow(), *coverWindow);

  RunResult second = RunInside({AppPath().string()}, 30s);
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_FALSE(second.timedOut);
  EXPECT_TRUE(WaitUntil([&] { return FocusedWindow() == *window; }, 10s)) << FocusedWindow();
  EXPECT_TRUE(IsAbove(*window, *coverWindow));
  // Still one program with one window.
  EXPECT_TRUE(app()->Running());
  RunResult all = RunInside({"xdotool", "search", "--onlyvisible", "--name", "^Tilvesen$"}, 10s);
  EXPECT_EQ(std::count(all.out.begin(), all.out.end(), '\n'), 1) << all.out;
}

TEST_F(DesktopTest, ASecondStartRaisesTheFirstWindowAndEndsWithZero) {
  TILVESEN_E2E_REQUIRE_APP();
  SecondStartRaisesTheFirstWindow();
}

TEST_F(DesktopTest, ASecondStartRaisesTheFirstWindowUnderAWindowManager) {
  TILVESEN_E2E_REQUIRE_APP();
  ASSERT_TRUE(StartWindowManager());
  SecondStartRaisesTheFirstWindow();
}

// Opened without the display's launch context, the browser gets no startup id, and a desktop
// that prevents focus stealing opens the sign-in page behind the app.
TEST_F(DesktopTest, TheBrowserIsStartedWithAStartupIdToComeForwardWith) {
  TILVESEN_E2E_REQUIRE_APP();
  // The home page sends the app to the bridge page, which asks for a sign-in as soon as it loads;
  // it comes slowly, so that the user has pressed a key in the window first.
  ASSERT_TRUE(
      SetScenario({{"faults",
                    {{{"path", "/"}, {"kind", "redirect"}, {"location", "/kopru?handler=googleSignIn"}, {"times", 1}},
                     {{"path", "/kopru"}, {"kind", "slow"}, {"delay_ms", 4000}, {"times", 1}}}}}));
  // Started with a token of its own, which is used up by its first window.
  ASSERT_TRUE(StartApp({}, {"XDG_ACTIVATION_TOKEN=the-apps-own-start_TIME99"}));
  std::optional<std::string> window = VisibleWindow("Tilvesen");
  ASSERT_TRUE(window);
  ASSERT_TRUE(RunInside({"xdotool", "windowfocus", "--sync", *window}, 10s).ok());
  ASSERT_TRUE(RunInside({"xdotool", "key", "shift"}, 10s).ok());
  ASSERT_TRUE(BrowserLaunches().empty()) << "the sign-in came before the key";
  ASSERT_TRUE(WaitUntil([&] { return !BrowserLaunches().empty(); }, 60s)) << app()->Output();
  // GDK's X11 form, <program>-<pid>-<host>-<app>-<n>_TIME<the user's last action>: a time of its
  // own, not 0, which would tell the window manager not to focus the browser.
  EXPECT_THAT(BrowserLaunches().front(),
              ::testing::MatchesRegex("DESKTOP_STARTUP_ID=tilvesen-[0-9]+-.+-[0-9]+_TIME[1-9][0-9]* "
                                      "XDG_ACTIVATION_TOKEN="));
  EXPECT_THAT(BrowserUrls(), ::testing::ElementsAre(::testing::StartsWith(hosts().Https("/giris/uygulama?"))));
}

// Some Wayland launchers give a second start only XDG_ACTIVATION_TOKEN, and a desktop activating
// the app over D-Bus may send only an "activation-token"; GTK 3 knows neither. The window is
// raised with it all the same (under X11 GDK reads the time out of it; GDK asks the window
// manager only where there is one), and the launch's startup notice ends.
TEST_F(DesktopTest, AnActivationThatCarriesOnlyATokenRaisesTheWindowWithIt) {
  TILVESEN_E2E_REQUIRE_APP();
  ASSERT_TRUE(StartWindowManager());
  std::unique_ptr<InsideProcess> probe = StartInside({TILVESEN_E2E_STARTUP_PROBE}, "startup-probe");
  ASSERT_TRUE(probe);
  ASSERT_TRUE(WaitUntil([&] { return probe->Output().starts_with("ready\n"); }, 10s)) << probe->Output();
  ASSERT_TRUE(StartApp());
  ASSERT_TRUE(VisibleWindow("Tilvesen"));

  RunResult second = RunInside({AppPath().string()}, 30s, {"XDG_ACTIVATION_TOKEN=launcher-7_TIME4242"});
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_TRUE(WaitUntil([&] { return probe->Output().find(" time=4242\n") != std::string::npos; }, 10s))
      << probe->Output();

  RunResult activated = RunInside({"gdbus", "call", "--session", "--dest", "com.tessaro.Tilvesen", "--object-path",
                                   "/com/tessaro/Tilvesen", "--method", "org.freedesktop.Application.Activate",
                                   "{'activation-token': <'launcher-8_TIME4343'>}"});
  EXPECT_TRUE(activated.ok()) << activated.err;
  EXPECT_TRUE(WaitUntil([&] { return probe->Output().find(" time=4343\n") != std::string::npos; }, 10s))
      << probe->Output();
  EXPECT_THAT(probe->Output(), ::testing::HasSubstr("startup remove: ID=\"launcher-8_TIME4343\"\n"));
  EXPECT_TRUE(app()->Running());
}

void DesktopTest::WindowComesBackWhereItWasLeft(bool underWindowManager) {
  ASSERT_TRUE(StartApp());
  std::optional<std::string> window = VisibleWindow("Tilvesen");
  ASSERT_TRUE(window);
  if (!underWindowManager) {
    EXPECT_EQ(GeometryOf(*window), (Geometry{0, 0, 1280, 720}));
  }
  const Geometry moved{230, 140, 1000, 640};
  ASSERT_TRUE(RunInside({"xdotool", "windowmove", "--sync", *window, "230", "140"}, 10s).ok());
  ASSERT_TRUE(RunInside({"xdotool", "windowsize", "--sync", *window, "1000", "640"}, 10s).ok());
  ASSERT_TRUE(WaitUntil([&] { return GeometryOf(*window) == moved; }, 10s));
  ASSERT_NO_FATAL_FAILURE(StopApp());

  ASSERT_TRUE(StartApp());
  window = VisibleWindow("Tilvesen");
  ASSERT_TRUE(window);
  EXPECT_EQ(GeometryOf(*window), moved);
  Screenshot(underWindowManager ? "restored-managed" : "restored");
}

TEST_F(DesktopTest, TheWindowComesBackWhereItWasLeft) {
  TILVESEN_E2E_REQUIRE_APP();
  WindowComesBackWhereItWasLeft(false);
}

// The window manager would centre a new window; the saved position is the user's and wins.
TEST_F(DesktopTest, TheWindowComesBackWhereItWasLeftUnderAWindowManager) {
  TILVESEN_E2E_REQUIRE_APP();
  ASSERT_TRUE(StartWindowManager());
  WindowComesBackWhereItWasLeft(true);
}

TEST_F(DesktopTest, ASavedStateIsFittedToTheScreenThereIs) {
  TILVESEN_E2E_REQUIRE_APP();
  // The sandbox's display is one 1920 × 1080 screen.
  struct Case {
    const char* name;
    const char* saved;
    Geometry expected;
    bool maximized;
  };
  const std::vector<Case> cases = {
      {"over the edge", R"({"width":1500,"height":900,"x":1700,"y":600,"maximized":false})", {420, 180, 1500, 900},
       false},
      {"on a screen that is gone", R"({"width":3000,"height":700,"x":2500,"y":10,"maximized":false})",
       {0, 0, 1920, 700}, false},
      {"maximised", R"({"width":900,"height":600,"x":40,"y":30,"maximized":true})", {40, 30, 900, 600}, true},
      {"not a state", "{\"width\": 9", {0, 0, 1280, 720}, false},
  };
  for (const auto& c : cases) {
    WriteState(c.saved);
    ASSERT_TRUE(StartApp()) << c.name;
    std::optional<std::string> window = VisibleWindow("Tilvesen");
    ASSERT_TRUE(window) << c.name;
    // No window manager here: a maximised window is one that asks for it.
    RunResult state = RunInside({"xprop", "-id", *window, "_NET_WM_STATE"}, 10s);
    if (!c.maximized) {
      EXPECT_EQ(GeometryOf(*window), c.expected) << c.name;
    }
    EXPECT_EQ(state.out.find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos, c.maximized)
        << c.name << ": " << state.out;
    ASSERT_NO_FATAL_FAILURE(StopApp()) << c.name;
  }
}

// The browser's keys reach the page in the app's own window: reloads are new requests for the
// page (the bypassing one without the cache), and Ctrl+P opens the desktop's print dialog.
TEST_F(DesktopTest, TheBrowserKeysWorkOnThePageInTheWindow) {
  TILVESEN_E2E_REQUIRE_APP();
  ASSERT_TRUE(StartApp());
  ASSERT_TRUE(WaitForReport([](const auto& r) { return r.value("kind", "") == "load" && r.value("page", "") == "/"; },
                            60s))
      << app()->Output();
  std::optional<std::string> window = VisibleWindow("Tilvesen");
  ASSERT_TRUE(window);
  auto press = [&](const std::string& key) {
    return RunInside({"xdotool", "mousemove", "640", "360", "windowfocus", "--sync", *window, "key", key}, 30s).ok();
  };
  const struct {
    const char* key;
    bool bypassingCache;
  } reloads[] = {{"F5", false}, {"ctrl+shift+r", true}};
  for (const auto& reload : reloads) {
    const size_t before = RequestsFor("/").size();
    ASSERT_TRUE(press(reload.key));
    ASSERT_TRUE(WaitUntil([&] { return RequestsFor("/").size() > before; }, 30s)) << reload.key;
    const std::string cacheControl = RequestsFor("/").back().at("headers").value("cache-control", "");
    EXPECT_EQ(cacheControl == "no-cache", reload.bypassingCache) << reload.key << ": " << cacheControl;
  }
  ASSERT_TRUE(WaitForReport([](const auto& r) { return r.value("kind", "") == "load" && r.value("page", "") == "/"; },
                            60s));
  ASSERT_TRUE(press("ctrl+p"));
  std::optional<std::string> print = VisibleWindow("Print", 30s);
  ASSERT_TRUE(print);
  Screenshot("print-dialog");
  ASSERT_TRUE(RunInside({"xdotool", "windowfocus", "--sync", *print, "key", "Escape"}, 30s).ok());
  EXPECT_TRUE(WaitUntil([&] { return RunInside({"xdotool", "search", "--onlyvisible", "--name", "^Print$"}, 10s).out.empty(); },
                        10s));
  EXPECT_TRUE(app()->Running());
}

}  // namespace
}  // namespace tilvesen::e2e
