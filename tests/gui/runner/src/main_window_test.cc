/*
 * Checks from outside when the program shows its main window and with which code it ends. SetUp
 * prepares a session bus and settings folders for the test, which then starts the program, either
 * from the built bundle or from a temporary copy with a chosen app library. From there a test only
 * watches: it looks the window up by process id and title and polls for the exit, each wait for a
 * window or an exit being limited to 20 seconds.
 */
#include <gtest/gtest.h>
// After gtest: see the header.
#include <glib.h>
#include <glib/gstdio.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "support/session_bus.h"
#include "support/x11_session.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using tilvesen::testing::Process;
using tilvesen::testing::WaitFor;
using tilvesen::testing::WindowInfo;
using tilvesen::testing::X11;

// A copy of the bundle whose data/app.so is the given library (or none).
class Bundle {
 public:
  // Without an app the data folder stays empty, which gives the missing library case. Only the
  // program is copied; lib and the app library are links.
  explicit Bundle(const std::optional<fs::path>& app) {
    char pattern[] = "/tmp/tilvesen-bundle-XXXXXX";
    root_ = mkdtemp(pattern);
    fs::copy_file(fs::path(TILVESEN_BUNDLE) / "tilvesen", root_ / "tilvesen");
    fs::create_directory_symlink(fs::path(TILVESEN_BUNDLE) / "lib", root_ / "lib");
    fs::create_directory(root_ / "data");
    if (app) {
      fs::create_symlink(*app, root_ / "data" / "app.so");
    }
  }
  // Only the links are deleted, not the lib folder and the library they point to.
  ~Bundle() { fs::remove_all(root_); }
  fs::path Program() const { return root_ / "tilvesen"; }
  fs::path Root() const { return root_; }

 private:
  fs::path root_;
};

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!x11.ok()) {
      GTEST_SKIP() << "no X display";
    }
    // The program is one instance per session bus: tests running side by side need a bus each.
    bus_ = std::make_unique<tilvesen::testing::PrivateSessionBus>();
    // A fatal failure here, like the skip above, keeps the test body from running. TearDown still
    // runs, and finds home_ empty.
    ASSERT_TRUE(bus_->ok());
    // Each test gets empty settings folders of its own.
    char pattern[] = "/tmp/tilvesen-home-XXXXXX";
    home_ = mkdtemp(pattern);
    g_setenv("XDG_DATA_HOME", (home_ / "data").c_str(), TRUE);
    g_setenv("XDG_CACHE_HOME", (home_ / "cache").c_str(), TRUE);
    g_setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), TRUE);
  }
  void TearDown() override {
    if (!home_.empty()) {
      fs::remove_all(home_);
    }
  }

  X11 x11;
  fs::path home_;
  std::unique_ptr<tilvesen::testing::PrivateSessionBus> bus_;
};

TEST_F(MainWindowTest, ShowsANormalWindowOnlyAfterTheAppsFirstFrame) {
  // Declared before the process so that it is destroyed after it: the folder outlives the Process
  // object that runs from it.
  Bundle bundle(fs::path(FIXTURE_DIR) / "fixture_app_delayed_frame.so");
  Process app(bundle.Program());
  // The fixture draws its first frame after a second: until then nothing is on screen.
  auto start = Clock::now();
  bool shownEarly = false;
  while (Clock::now() - start < std::chrono::milliseconds(700)) {
    auto window = x11.FindTitled(app.Pid(), "Tilvesen");
    // Once set it stays set, so a window that shows up only briefly still fails the test.
    shownEarly = shownEarly || (window && window->viewable);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_FALSE(shownEarly);
  std::optional<WindowInfo> window;
  ASSERT_TRUE(WaitFor(
      [&] {
        window = x11.FindTitled(app.Pid(), "Tilvesen");
        return window && window->viewable;
      },
      std::chrono::seconds(20)));
  EXPECT_EQ(window->width, 1280);
  EXPECT_EQ(window->height, 720);
  EXPECT_FALSE(window->maximized);
  EXPECT_FALSE(app.Poll().has_value());
}

TEST_F(MainWindowTest, ClosingTheWindowEndsTheProcessWithZero) {
  // Runs the built bundle in place, with the app it holds, not a copy with a fixture.
  Process app(fs::path(TILVESEN_BUNDLE) / "tilvesen");
  std::optional<WindowInfo> window;
  ASSERT_TRUE(WaitFor(
      [&] {
        window = x11.FindTitled(app.Pid(), "Tilvesen");
        return window && window->viewable;
      },
      std::chrono::seconds(20)));
  x11.RequestClose(window->id);
  ASSERT_TRUE(WaitFor([&] { return app.Poll().has_value(); }, std::chrono::seconds(20)));
  EXPECT_EQ(*app.Poll(), 0);
}

TEST_F(MainWindowTest, AnAppThatCannotStartEndsWithOneAndShowsNothing) {
  fs::path fixtures(FIXTURE_DIR);
  char garbage[] = "/tmp/tilvesen-garbage-XXXXXX.so";
  // The suffix length 3 keeps .so at the end of the generated name.
  int fd = mkstemps(garbage, 3);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "not a library", 13), 13);
  close(fd);
  const std::vector<std::pair<const char*, std::optional<fs::path>>> cases = {
      {"missing app.so", std::nullopt},
      {"no entry symbol", fixtures / "fixture_app_no_entry.so"},
      {"entry fails", fixtures / "fixture_app_failing_entry.so"},
      {"not a library", fs::path(garbage)},
  };
  for (const auto& [name, library] : cases) {
    Bundle bundle(library);
    Process app(bundle.Program());
    bool mapped = false;
    // The lambda records a visible window before it asks for the exit, so a window seen in the
    // last pass counts too.
    bool ended = WaitFor(
        [&] {
          auto window = x11.FindTitled(app.Pid(), "Tilvesen");
          mapped = mapped || (window && window->viewable);
          return app.Poll().has_value();
        },
        std::chrono::seconds(20));
    ASSERT_TRUE(ended) << name;
    EXPECT_EQ(*app.Poll(), 1) << name;
    EXPECT_FALSE(mapped) << name;
  }
  g_unlink(garbage);
}

}  // namespace
