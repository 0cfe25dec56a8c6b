/*
 * Gives each test a sandbox with a service inside it, starts the app there and observes it from
 * outside. SetUp creates the sandbox and then the service control, and the other steps build on
 * those two. Short commands go through RunInside, which returns their output, and long-running
 * programs through StartInside, which returns a handle. What the app does is read back from the
 * service's records, the accessibility script, the window system and log files, mostly by polling
 * with WaitUntil. TearDown stops the programs before it lets go of the sandbox they run in.
 */
#include "e2e/harness/e2e_test.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace tilvesen::e2e {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty list, so callers can poll a log before its writer
// has created it. Blank lines are dropped, so indexes count only lines with text.
std::vector<std::string> ReadLines(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) {
      lines.push_back(line);
    }
  }
  return lines;
}

fs::path OutputDir() { return TILVESEN_E2E_OUTPUT_DIR; }

// The mapped top-level windows in a scene graph as weston prints it: a view line such as
//   View 0 (role xdg_toplevel, PID 83, surface ID 7, top-level window 'Tilvesen' of com.x.Y, 0x…):
// followed by indented lines: "position: (163, 262) -> (1471, 1011)" and "outputs: 0 (headless)"
// (empty when on none). A top-level view is in a layer only once its first buffer has mapped it;
// the buffer line itself says nothing, since the compositor lets go of a buffer it has drawn and an
// idle window shows "[buffer not available]".
std::vector<CompositorWindow> ParseScene(const std::string& scene) {
  // One view is collected at a time: a header line closes the previous view and may open a new
  // one, and the indented lines after it fill in its position and outputs.
  std::vector<CompositorWindow> windows;
  std::optional<CompositorWindow> view;
  bool onOutput = false;
  bool placed = false;
  // Keeps the view only if it had both a valid position and an output. The reset makes the lines
  // of a following view that is not a top-level window be skipped.
  auto finish = [&] {
    if (view && onOutput && placed) {
      windows.push_back(*view);
    }
    view.reset();
  };
  std::istringstream lines(scene);
  for (std::string line; std::getline(lines, line);) {
    // A line of only blanks has no first character to find; min turns npos into the line's length,
    // which gives an empty text instead of an exception.
    const std::string text = line.substr(std::min(line.find_first_not_of("\t "), line.size()));
    if (text.rfind("View ", 0) == 0 || text.rfind("Layer ", 0) == 0 || text.rfind("Output ", 0) == 0) {
      finish();
      const std::string marker = "top-level window '";
      const std::size_t start = text.find(marker);
      // Searches from the right, so a title that itself contains "' of " stays whole.
      const std::size_t of = start == std::string::npos ? start : text.rfind("' of ");
      if (text.rfind("View ", 0) == 0 && text.find("role xdg_toplevel,") != std::string::npos &&
          of != std::string::npos && of >= start + marker.size()) {
        view = CompositorWindow{};
        view->title = text.substr(start + marker.size(), of - start - marker.size());
        const std::size_t idEnd = text.find(',', of);
        // Skips the five characters of "' of " and stops at the next comma: "' of com.x.Y, 0x…"
        // gives com.x.Y. Without a comma the rest of the line is taken.
        view->appId = text.substr(of + 5, idEnd == std::string::npos ? std::string::npos : idEnd - of - 5);
        onOutput = placed = false;
      }
      continue;
    }
    if (!view) {
      continue;
    }
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Empty or inverted rectangles do not count as placed. For "(163, 262) -> (1471, 1011)" the
    // size is 1471 - 163 = 1308 by 1011 - 262 = 749.
    if (std::sscanf(text.c_str(), "position: (%d, %d) -> (%d, %d)", &x1, &y1, &x2, &y2) == 4 && x2 > x1 && y2 > y1) {
      view->x = x1;
      view->y = y1;
      view->width = x2 - x1;
      view->height = y2 - y1;
      placed = true;
    } else if (text.rfind("outputs:", 0) == 0) {
      // Index 8 is just past "outputs:", so anything but spaces after it means the view is on an
      // output.
      onOutput = text.find_first_not_of(' ', 8) != std::string::npos;
    }
  }
  // No header follows the last view, so it has to be closed here or it would be lost.
  finish();
  return windows;
}

const char* kPython = "/usr/bin/python3";
// The documentation range the sandbox's veth end sits in; its gateway never answers.
const char* kGateway = "192.0.2.254";
const char* kLink = "veth0";

}  // namespace

const ServiceHosts& E2eTest::hosts() {
  // Built on the first call and then shared by all tests in this process.
  static const ServiceHosts hosts;
  return hosts;
}

fs::path E2eTest::AppPath() { return TILVESEN_E2E_APP; }

// Valid only while a test is running, because current_test_info() is null otherwise. Parameterized
// tests have slashes in their names; these become underscores so that the result is a single file
// or folder name.
std::string E2eTest::TestName() const {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name) {
    if (c == '/') {
      c = '_';
    }
  }
  return name;
}

void E2eTest::SetUp() {
  Sandbox::Outcome outcome = Sandbox::Outcome::kFailed;
  std::string reason;
  sandbox_ = Sandbox::Create({TILVESEN_E2E_SANDBOX_DIR, TILVESEN_E2E_STAND_IN, DisplayKind()}, outcome, reason);
  // A machine that cannot provide the sandbox skips the test, while any other missing sandbox
  // fails it below. GTEST_SKIP returns from SetUp, so service_ stays null in that case.
  if (outcome == Sandbox::Outcome::kUnavailable) {
    GTEST_SKIP() << reason;
  }
  ASSERT_TRUE(sandbox_) << reason;
  service_ = std::make_unique<ServiceControl>((sandbox_->workdir() / "control.sock").string());
  ASSERT_TRUE(service_->Healthy()) << "the stand-in service does not answer";
}

// Also runs after a skipped or failed SetUp, so each member is checked before use. The app stops
// first, while the screen reader and window manager it may be using are still up.
void E2eTest::TearDown() {
  if (app_) {
    app_->Stop(5s);
    app_.reset();
  }
  for (auto* process : {&screenReader_, &windowManager_}) {
    if (*process) {
      (*process)->Stop(5s);
      process->reset();
    }
  }
  // Has to come before the sandbox is released, and after the programs have stopped so that their
  // last output is included. Only failed tests keep their logs.
  if (sandbox_ && HasFailure()) {
    const fs::path kept = OutputDir() / "artifacts" / TestName();
    sandbox_->KeepArtifacts(kept);
    std::cerr << "sandbox logs kept in " << kept << "\n";
  }
  service_.reset();
  sandbox_.reset();
}

// The condition is tested before the clock, so it runs at least once even with a bound of zero. A
// slow condition is not interrupted: the call can overrun the bound by one step plus one
// evaluation.
bool E2eTest::WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound,
                        std::chrono::milliseconds step) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (true) {
    if (condition()) {
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(step);
  }
}

// Compares the whole path, not a prefix. Entries without a path count as having an empty one.
std::vector<nlohmann::json> E2eTest::RequestsFor(std::string_view path) const {
  std::vector<nlohmann::json> found;
  for (nlohmann::json& request : service_->Requests()) {
    if (request.value("path", std::string()) == path) {
      found.push_back(std::move(request));
    }
  }
  return found;
}

// Without a match function the first request for the path is accepted. On timeout the result is
// empty, since found is set only when the condition succeeds.
std::optional<nlohmann::json> E2eTest::WaitForRequest(std::string_view path, std::chrono::milliseconds bound,
                                                      const std::function<bool(const nlohmann::json&)>& match) {
  std::optional<nlohmann::json> found;
  WaitUntil(
      [&] {
        for (nlohmann::json& request : RequestsFor(path)) {
          if (!match || match(request)) {
            found = std::move(request);
            return true;
          }
        }
        return false;
      },
      bound, 200ms);
  return found;
}

// Both the match function and the caller get the inner "report" object, without the entry around
// it. Entries lacking one are passed over.
std::optional<nlohmann::json> E2eTest::WaitForReport(const std::function<bool(const nlohmann::json&)>& match,
                                                     std::chrono::milliseconds bound) {
  std::optional<nlohmann::json> found;
  WaitUntil(
      [&] {
        for (nlohmann::json& entry : service_->Reports()) {
          if (entry.contains("report") && match(entry.at("report"))) {
            found = std::move(entry.at("report"));
            return true;
          }
        }
        return false;
      },
      bound, 200ms);
  return found;
}

// The script's exit code is the answer. It takes its timeout in seconds, so 1500 ms becomes
// "1.500000", and the process gets 15 s more than that so that the script can reach its own
// timeout before it is killed.
bool E2eTest::RunAtspi(std::string_view command, std::string_view argument, std::chrono::milliseconds bound) {
  const std::string seconds = std::to_string(bound.count() / 1000.0);
  return RunInside({kPython, (sandbox_->scripts() / "atspi.py").string(), std::string(command), std::string(argument),
                    "--timeout", seconds},
                   bound + 15s)
      .ok();
}

bool E2eTest::WaitForAccessibleWindow(std::string_view title, std::chrono::milliseconds bound) {
  return RunAtspi("window", title, bound);
}

bool E2eTest::WaitForAccessibleName(std::string_view text, std::chrono::milliseconds bound) {
  return RunAtspi("name", text, bound);
}

bool E2eTest::WaitForAccessibleGone(std::string_view text, std::chrono::milliseconds bound) {
  return RunAtspi("gone", text, bound);
}

// Passes a timeout of zero to ask about the present state; RunAtspi still leaves the script 15 s
// to run.
bool E2eTest::BrowserShown() { return RunAtspi("browser", "shown", 0s); }

bool E2eTest::PressAccessible(std::string_view name) { return RunAtspi("press", name, 20s); }

std::string E2eTest::AccessibleTree() {
  return RunInside({kPython, (sandbox_->scripts() / "atspi.py").string(), "dump"}, 30s).out;
}

// For X11 displays. xdotool treats the name as a regular expression, so the anchors demand the
// whole title, and special characters in the title keep their pattern meaning. The exit code tells
// whether a visible window matched.
bool E2eTest::WaitForMappedWindow(std::string_view title, std::chrono::milliseconds bound) {
  const std::string pattern = "^" + std::string(title) + "$";
  return WaitUntil([&] { return RunInside({"xdotool", "search", "--onlyvisible", "--name", pattern}, 10s).ok(); },
                   bound, 250ms);
}

std::string E2eTest::CompositorScene() { return RunInside({"weston-debug", "scene-graph"}, 10s).out; }

// The Wayland counterpart, which reads weston's scene graph. Here the title is compared literally,
// and the window's place and size come from the same snapshot that matched.
std::optional<CompositorWindow> E2eTest::WaitForCompositorWindow(std::string_view title,
                                                                 std::chrono::milliseconds bound) {
  std::optional<CompositorWindow> found;
  WaitUntil(
      [&] {
        for (const CompositorWindow& window : ParseScene(CompositorScene())) {
          if (window.title == title) {
            found = window;
            return true;
          }
        }
        return false;
      },
      bound, 250ms);
  return found;
}

// A failed capture is recorded as a non-fatal test failure, so the test goes on and callers may
// ignore the result. The test name in the file name keeps tests from overwriting each other's
// pictures.
std::optional<fs::path> E2eTest::Screenshot(std::string_view name) {
  const fs::path dir = OutputDir() / "screenshots";
  std::error_code ignored;
  fs::create_directories(dir, ignored);
  const fs::path file = dir / (TestName() + "-" + std::string(name) + ".png");
  // An old picture must go first, or the existence check below could accept it as the new one.
  fs::remove(file, ignored);
  // The compositor's screenshooter writes into the folder it runs in.
  RunResult shot =
      DisplayKind() == "wayland"
          ? RunInside({"sh", "-c", "cd \"$1\" && weston-screenshooter && mv wayland-screenshot-*.png \"$2\"",
                       "screenshot", sandbox_->workdir().string(), file.string()},
                      30s)
          : RunInside({"import", "-display", sandbox_->Value("DISPLAY"), "-window", "root", file.string()}, 30s);
  // The exit code alone is not enough: the picture must also exist and have content.
  if (!shot.ok() || !fs::exists(file) || fs::file_size(file, ignored) == 0) {
    ADD_FAILURE() << "screenshot failed: " << shot.err;
    return std::nullopt;
  }
  return file;
}

fs::path E2eTest::PreferencesPath() const {
  return fs::path(sandbox_->Value("XDG_DATA_HOME")) / "Tessaro" / "Tilvesen" / "shared_preferences.json";
}

// A missing file and one that does not parse both give no value. Exceptions are turned off in the
// parser, so a file caught half-written can simply be read again by a polling caller.
std::optional<nlohmann::json> E2eTest::ReadPreferences() const {
  std::ifstream in(PreferencesPath());
  if (!in) {
    return std::nullopt;
  }
  nlohmann::json value = nlohmann::json::parse(in, nullptr, false);
  if (value.is_discarded()) {
    return std::nullopt;
  }
  return value;
}

std::vector<std::string> E2eTest::BrowserUrls() const { return ReadLines(sandbox_->workdir() / "browser-urls.log"); }

bool E2eTest::WaitForBrowserUrl(std::string_view url, std::chrono::milliseconds bound) {
  return WaitUntil(
      [&] {
        for (const std::string& seen : BrowserUrls()) {
          if (seen == url) {
            return true;
          }
        }
        return false;
      },
      bound);
}

std::vector<std::string> E2eTest::BrowserLaunches() const {
  return ReadLines(sandbox_->workdir() / "browser-launch.log");
}

std::vector<std::string> E2eTest::BrowserFollowed() const {
  return ReadLines(sandbox_->workdir() / "browser-follow.log");
}

// Only the default route goes; the link and its address stay, so the app sees a network without a
// way out rather than a missing device.
bool E2eTest::GoOffline() { return RunInside({"ip", "route", "del", "default"}, 10s).ok(); }

// Restores the route that GoOffline deletes. The command is refused while the same route is still
// present, and the result is then false.
bool E2eTest::GoOnline() {
  return RunInside({"ip", "route", "add", "default", "via", kGateway, "dev", kLink}, 10s).ok();
}

bool E2eTest::StopService() {
  // The script's success is not taken as proof: the service must also have stopped answering. The
  // health check runs only if the script succeeded.
  return RunInside({(sandbox_->scripts() / "service").string(), "stop", sandbox_->workdir().string()}, 20s).ok() &&
         !service_->Healthy();
}

bool E2eTest::StartService() {
  // The mirror of StopService: true only if the script succeeds and the service answers
  // afterwards.
  return RunInside({(sandbox_->scripts() / "service").string(), "start", sandbox_->workdir().string()}, 20s).ok() &&
         service_->Healthy();
}

bool E2eTest::KillWebProcess() {
  // The bracket keeps the pattern from matching the command line that carries it.
  return RunInside({"pkill", "-KILL", "-f", "[W]ebKitWebProcess"}, 10s).ok();
}

// Records a refusal with the service's reason as a non-fatal failure. The caller still has to
// check the result to stop the test.
bool E2eTest::SetScenario(const nlohmann::json& scenario) {
  std::string error;
  const bool ok = service_->SetScenario(scenario, &error);
  EXPECT_TRUE(ok) << "scenario refused: " << error;
  return ok;
}

RunResult E2eTest::RunInside(const std::vector<std::string>& argv, std::chrono::milliseconds bound,
                             const std::vector<std::string>& extraEnv) {
  return sandbox_->Run(argv, bound, extraEnv);
}

// May return null, with the failure already recorded, so callers must check before using the
// handle. The handle has to be kept for as long as the program is needed.
std::unique_ptr<InsideProcess> E2eTest::StartInside(const std::vector<std::string>& argv, const std::string& name,
                                                    const std::vector<std::string>& extraEnv) {
  std::string error;
  std::unique_ptr<InsideProcess> process = sandbox_->Start(argv, name, extraEnv, error);
  EXPECT_TRUE(process) << "cannot start " << argv.front() << ": " << error;
  return process;
}

bool E2eTest::StartWindowManager() {
  // Kept in a member so that TearDown can stop it. The wait below looks for "window id" in xprop's
  // output, which appears once the property is set.
  windowManager_ = StartInside({"openbox", "--sm-disable"}, "openbox");
  // Ready once it owns the screen's window manager selection.
  return windowManager_ != nullptr &&
         WaitUntil([&] { return RunInside({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, 5s).out.find("window id") !=
                                std::string::npos; },
                   15s, 200ms);
}

bool E2eTest::StartScreenReader() {
  // The path is handed to the script and polled here; Spoken reads the same file later, so the two
  // must agree.
  const fs::path log = sandbox_->workdir() / "logs" / "screen-reader.log";
  screenReader_ = StartInside({(sandbox_->scripts() / "screen-reader").string(), log.string()}, "screen-reader");
  return screenReader_ != nullptr && WaitUntil([&] {
           for (const std::string& line : ReadLines(log)) {
             if (line.find("ORCA: Startup complete") != std::string::npos) {
               return true;
             }
           }
           return false;
         },
                                                30s, 200ms);
}

std::vector<std::string> E2eTest::Spoken() const {
  // Orca logs each utterance as: <time> - SPEECH OUTPUT: '<text>'{<voice>}
  static constexpr std::string_view kMark = "SPEECH OUTPUT: '";
  std::vector<std::string> spoken;
  for (const std::string& line : ReadLines(sandbox_->workdir() / "logs" / "screen-reader.log")) {
    const size_t mark = line.find(kMark);
    if (mark == std::string::npos) {
      continue;
    }
    const size_t start = mark + kMark.size();
    // Searches from the right, so apostrophes inside the text survive: 'Don't save'{…} gives Don't
    // save. If the closing mark is missing, the rest of the line is kept.
    const size_t end = line.rfind("'{");
    spoken.push_back(line.substr(start, end != std::string::npos && end >= start ? end - start : std::string::npos));
  }
  return spoken;
}

// Looks for the text within single utterances, so a phrase split over two does not match. The
// first skip utterances are ignored: with Spoken().size() taken before an action, say 4, only
// entries from index 4 on count, which is the speech that came after it.
bool E2eTest::WaitForSpoken(std::string_view text, std::chrono::milliseconds bound, size_t skip) {
  return WaitUntil(
      [&] {
        const std::vector<std::string> spoken = Spoken();
        for (size_t i = skip; i < spoken.size(); ++i) {
          if (spoken[i].find(text) != std::string::npos) {
            return true;
          }
        }
        return false;
      },
      bound, 200ms);
}

std::string E2eTest::SpokenText() const {
  std::string text;
  for (const std::string& line : Spoken()) {
    text += "  " + line + "\n";
  }
  // The placeholder keeps a failure message readable when nothing was said.
  return text.empty() ? "  (nothing)\n" : text;
}

// True means that the process was started, not that its window is up; tests wait for that
// separately. A missing binary is reported as a failure of its own, apart from a start that goes
// wrong.
bool E2eTest::StartApp(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
  if (!fs::exists(AppPath())) {
    ADD_FAILURE() << "tilvesen not built: " << AppPath();
    return false;
  }
  std::vector<std::string> argv{AppPath().string()};
  argv.insert(argv.end(), args.begin(), args.end());
  // On a second call the new process starts before the assignment releases the previous handle.
  app_ = StartInside(argv, "tilvesen", extraEnv);
  return app_ != nullptr;
}

}  // namespace tilvesen::e2e
