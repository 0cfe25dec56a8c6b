#pragma once

#include "e2e/harness/sandbox.h"
#include "e2e/harness/service_control.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tilvesen::e2e {

using namespace std::chrono_literals;

// The service's host names, as the build configured them.
struct ServiceHosts {
  std::string main = TILVESEN_MAIN_HOST;
  std::string www = std::string("www.") + TILVESEN_MAIN_HOST;
  std::string accounts = TILVESEN_ACCOUNTS_HOST;
  std::string auth = TILVESEN_AUTH_DOMAIN;
  std::string foreign = "elsewhere.example";

  std::string Https(std::string_view path = "/") const { return "https://" + main + std::string(path); }
};

// A top-level window as the Wayland compositor holds it: mapped on an output, with content.
struct CompositorWindow {
  std::string title;
  std::string appId;
  int x = 0;  // its place on the output, shadows included
  int y = 0;
  int width = 0;
  int height = 0;
};

// Each test gets its own sandbox: private network and mounts, the stand-in service on the
// service's hosts, a display, a session bus and the accessibility bus. When this machine cannot
// make the namespace, the test is skipped with the reason.
class E2eTest : public ::testing::Test {
 public:
  static const ServiceHosts& hosts();
  static std::filesystem::path AppPath();

 protected:
  void SetUp() override;
  void TearDown() override;
  // The sandbox's display: "xvfb", or "wayland" for a headless compositor without any X server.
  virtual std::string DisplayKind() const { return "xvfb"; }
  Sandbox& sandbox() { return *sandbox_; }
  const ServiceControl& service() const { return *service_; }

  // --- waiting ---------------------------------------------------------------------------------
  // True as soon as `condition` holds; false when `bound` has passed first.
  static bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound,
                        std::chrono::milliseconds step = 100ms);
  // The first request the service received for `path` (query not included) that `match` accepts.
  std::optional<nlohmann::json> WaitForRequest(
      std::string_view path, std::chrono::milliseconds bound,
      const std::function<bool(const nlohmann::json&)>& match = nullptr);
  std::vector<nlohmann::json> RequestsFor(std::string_view path) const;
  // The first report a page posted back (its "report" member) that `match` accepts.
  std::optional<nlohmann::json> WaitForReport(const std::function<bool(const nlohmann::json&)>& match,
                                              std::chrono::milliseconds bound);
  // Through the accessibility bus: an application's top-level window is named `title`.
  bool WaitForAccessibleWindow(std::string_view title, std::chrono::milliseconds bound);
  // Through the accessibility bus: some object's name or description is `text`.
  bool WaitForAccessibleName(std::string_view text, std::chrono::milliseconds bound);
  // Through the accessibility bus: nothing is named or described `text` any more.
  bool WaitForAccessibleGone(std::string_view text, std::chrono::milliseconds bound);
  // Through the accessibility bus: a web page shows in the app (the runner hides the browser's
  // view while the app covers it).
  bool BrowserShown();
  // Through the accessibility bus, as a screen reader's user would: presses the button named `name`.
  bool PressAccessible(std::string_view name);
  // Through X: a window named exactly `title` is mapped (viewable).
  bool WaitForMappedWindow(std::string_view title, std::chrono::milliseconds bound);
  // Through the Wayland compositor's scene graph: a top-level window named exactly `title` is
  // mapped (which takes a buffer) and placed on an output.
  std::optional<CompositorWindow> WaitForCompositorWindow(std::string_view title, std::chrono::milliseconds bound);
  // The compositor's scene graph as it prints it, for failure messages.
  std::string CompositorScene();
  std::string AccessibleTree();

  // --- observing -------------------------------------------------------------------------------
  // A PNG of the whole display, kept in the build folder under tests/e2e/screenshots/.
  std::optional<std::filesystem::path> Screenshot(std::string_view name);
  std::optional<nlohmann::json> ReadPreferences() const;
  std::filesystem::path PreferencesPath() const;
  // Every URL handed to the default browser, in order.
  std::vector<std::string> BrowserUrls() const;
  bool WaitForBrowserUrl(std::string_view url, std::chrono::milliseconds bound);
  // For each start of the default browser, what it got to come forward with:
  // "DESKTOP_STARTUP_ID=<id> XDG_ACTIVATION_TOKEN=<token>".
  std::vector<std::string> BrowserLaunches() const;
  // For each sign-in page the browser followed: "<status> <final URL>".
  std::vector<std::string> BrowserFollowed() const;

  // --- acting ----------------------------------------------------------------------------------
  bool GoOffline();
  bool GoOnline();
  bool StopService();
  bool StartService();
  // Kills the browser engine's web processes; true when there was one.
  bool KillWebProcess();
  bool SetScenario(const nlohmann::json& scenario);
  RunResult RunInside(const std::vector<std::string>& argv, std::chrono::milliseconds bound = 30s,
                      const std::vector<std::string>& extraEnv = {});
  std::unique_ptr<InsideProcess> StartInside(const std::vector<std::string>& argv, const std::string& name,
                                             const std::vector<std::string>& extraEnv = {});

  // --- the screen reader -----------------------------------------------------------------------
  // A window manager on the sandbox's X display, so that windows are activated as on a desktop:
  // the screen reader reads a window when it becomes active.
  bool StartWindowManager();
  // Debian's screen reader (Orca) on the sandbox's buses, with nothing spoken aloud; true once it
  // has started. What it would say is read with Spoken().
  bool StartScreenReader();
  // Every utterance of the screen reader so far, in order.
  std::vector<std::string> Spoken() const;
  // True as soon as an utterance after the first `skip` contains `text`.
  bool WaitForSpoken(std::string_view text, std::chrono::milliseconds bound, size_t skip = 0);
  // The utterances, one a line, for failure messages.
  std::string SpokenText() const;

  // --- the real program ------------------------------------------------------------------------
  // Starts build/bundle/tilvesen inside. Tests call TILVESEN_E2E_REQUIRE_APP() first.
  bool StartApp(const std::vector<std::string>& args = {}, const std::vector<std::string>& extraEnv = {});
  InsideProcess* app() { return app_.get(); }

 private:
  // Runs the accessibility helper's `command` on `argument`, waiting at most `bound` inside it.
  bool RunAtspi(std::string_view command, std::string_view argument, std::chrono::milliseconds bound);
  std::string TestName() const;

  std::unique_ptr<Sandbox> sandbox_;
  std::unique_ptr<ServiceControl> service_;
  std::unique_ptr<InsideProcess> app_;
  std::unique_ptr<InsideProcess> windowManager_;
  std::unique_ptr<InsideProcess> screenReader_;
};

}  // namespace tilvesen::e2e

// Skips a test that needs the real program while it is not built.
#define TILVESEN_E2E_REQUIRE_APP()                                                   \
  do {                                                                               \
    if (!std::filesystem::exists(::tilvesen::e2e::E2eTest::AppPath())) {             \
      GTEST_SKIP() << "tilvesen not built: " << ::tilvesen::e2e::E2eTest::AppPath(); \
    }                                                                                \
  } while (false)
