/*
 * Starts the built program as a child process and checks it from outside, through the X server and
 * its exit code. A temporary bundle folder decides which app library the program finds; the tests
 * then poll the window list by process id and title until a condition holds or a time limit
 * passes. The settings folders travel in environment variables, which the child inherits at fork,
 * so the fixture sets them before a test starts a process. Objects in a test are destroyed in
 * reverse order, which ends the child before its bundle folder is deleted.
 */
#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, Bool, Status) would break its headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The top-level X window of one process, as a window manager would see it.
struct WindowInfo {
  Window id = 0;
  std::string title;
  bool viewable = false;
  int width = 0;
  int height = 0;
  bool maximized = false;
};

class X11 {
 public:
  X11() : display_(XOpenDisplay(nullptr)) {
    // Windows of other programs come and go while we look at them; Xlib's default handler would exit.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }
  ~X11() {
    if (display_ != nullptr) {
      XCloseDisplay(display_);
    }
  }
  bool ok() const { return display_ != nullptr; }

  // Looks only at direct children of the root window and takes the first whose process id and
  // title both match. A window that is not mapped is still returned, with viewable false; nullopt
  // means no match or a failed query.
  std::optional<WindowInfo> FindTitled(pid_t pid, const std::string& title) {
    Window root = DefaultRootWindow(display_);
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::optional<WindowInfo> found;
    if (XQueryTree(display_, root, &root, &parent, &children, &count) == 0) {
      return found;
    }
    for (unsigned i = 0; i < count && !found; ++i) {
      if (PidOf(children[i]) != pid || NameOf(children[i]) != title) {
        continue;
      }
      XWindowAttributes attributes;
      // The window may have been destroyed since the list was fetched; the call then returns 0 and
      // the search goes on.
      if (XGetWindowAttributes(display_, children[i], &attributes) == 0) {
        continue;
      }
      found = WindowInfo{children[i], title, attributes.map_state == IsViewable, attributes.width, attributes.height,
                         IsMaximized(children[i])};
    }
    if (children != nullptr) {
      XFree(children);
    }
    return found;
  }

  // What a window manager sends when the user clicks the close button.
  void RequestClose(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    XSendEvent(display_, window, False, NoEventMask, &event);
    // No reply is awaited here, so without the flush the event could stay in Xlib's output buffer.
    XFlush(display_);
  }

 private:
  // Reads at most 1024 units of 32 bits, 4096 bytes. A failed read, a missing property or one of
  // another type leaves items at 0, which the callers rely on.
  std::vector<unsigned char> Property(Window window, const char* name, Atom type, int& format, unsigned long& items) {
    Atom actualType = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    items = 0;
    if (XGetWindowProperty(display_, window, XInternAtom(display_, name, False), 0, 1024, False, type, &actualType,
                           &format, &items, &after, &data) != Success ||
        data == nullptr) {
      return {};
    }
    // Xlib hands out format 32 items as longs, whatever the size of a long: where it has 8 bytes,
    // two atoms fill 16 bytes, not 8.
    size_t unit = format == 32 ? sizeof(long) : static_cast<size_t>(format / 8);
    std::vector<unsigned char> bytes(data, data + items * unit);
    XFree(data);
    return bytes;
  }

  // Gives -1 unless the property holds exactly one 32-bit number. A successfully forked child has
  // a positive id, so such a window never matches it.
  pid_t PidOf(Window window) {
    int format = 0;
    unsigned long items = 0;
    auto bytes = Property(window, "_NET_WM_PID", XA_CARDINAL, format, items);
    if (items != 1 || format != 32) {
      return -1;
    }
    long pid = 0;
    std::memcpy(&pid, bytes.data(), sizeof(long));
    return static_cast<pid_t>(pid);
  }

  std::string NameOf(Window window) {
    int format = 0;
    unsigned long items = 0;
    auto bytes = Property(window, "_NET_WM_NAME", XInternAtom(display_, "UTF8_STRING", False), format, items);
    return std::string(bytes.begin(), bytes.end());
  }

  // One of the two directions is enough: a window stretched only in height counts as maximized
  // too.
  bool IsMaximized(Window window) {
    int format = 0;
    unsigned long items = 0;
    auto bytes = Property(window, "_NET_WM_STATE", XA_ATOM, format, items);
    Atom horizontal = XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
    Atom vertical = XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_VERT", False);
    for (unsigned long i = 0; i < items; ++i) {
      long atom = 0;
      std::memcpy(&atom, bytes.data() + i * sizeof(long), sizeof(long));
      if (static_cast<Atom>(atom) == horizontal || static_cast<Atom>(atom) == vertical) {
        return true;
      }
    }
    return false;
  }

  Display* display_;
};

// A copy of the bundle whose data/app.so is the given library (or none).
class Bundle {
 public:
  explicit Bundle(const std::optional<fs::path>& app) {
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array.
    char pattern[] = "/tmp/tilvesen-bundle-XXXXXX";
    root_ = mkdtemp(pattern);
    fs::copy_file(fs::path(TILVESEN_BUNDLE) / "tilvesen", root_ / "tilvesen");
    fs::create_directory_symlink(fs::path(TILVESEN_BUNDLE) / "lib", root_ / "lib");
    fs::create_directory(root_ / "data");
    if (app) {
      fs::create_symlink(*app, root_ / "data" / "app.so");
    }
  }
  // remove_all deletes links without following them, so the built lib folder and the fixture
  // library stay.
  ~Bundle() { fs::remove_all(root_); }
  fs::path Program() const { return root_ / "tilvesen"; }
  fs::path Root() const { return root_; }

 private:
  fs::path root_;
};

class Process {
 public:
  explicit Process(const fs::path& program) {
    pid_ = fork();
    if (pid_ == 0) {
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      // Reached only if execl failed. _exit skips the exit handlers and buffered output that the
      // child copied from the test program.
      _exit(127);
    }
  }
  ~Process() {
    // Once Poll has reaped the child, its id may be given to another process, so only an unreaped
    // child is killed.
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  pid_t Pid() const { return pid_; }

  // The exit code once the process has ended, polling without blocking.
  std::optional<int> Poll() {
    // A child's status can be collected only once, so it is kept for later calls. Death by a
    // signal gives 128 plus its number: SIGKILL, 9, becomes 137.
    if (!status_) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
    }
    return status_;
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// Tests the condition about every 20 ms and once more after the deadline, so a zero limit still
// tests it once.
template <typename Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds limit) {
  auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    if (condition()) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return condition();
}

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!x11.ok()) {
      GTEST_SKIP() << "no X display";
    }
    // Each test gets empty settings folders of its own.
    char pattern[] = "/tmp/tilvesen-home-XXXXXX";
    home_ = mkdtemp(pattern);
    g_setenv("XDG_DATA_HOME", (home_ / "data").c_str(), TRUE);
    g_setenv("XDG_CACHE_HOME", (home_ / "cache").c_str(), TRUE);
    g_setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), TRUE);
  }
  void TearDown() override {
    // TearDown also runs after a skip in SetUp, and home_ is then still empty.
    if (!home_.empty()) {
      fs::remove_all(home_);
    }
  }

  X11 x11;
  fs::path home_;
};

TEST_F(MainWindowTest, ShowsANormalWindowOnlyAfterTheAppsFirstFrame) {
  Bundle bundle(fs::path(FIXTURE_DIR) / "fixture_app_delayed_frame.so");
  Process app(bundle.Program());
  // The fixture draws its first frame after a second: until then nothing is on screen.
  auto start = Clock::now();
  bool shownEarly = false;
  // Watching ends at 700 ms, 300 ms short of the fixture's timer, so the last look does not run
  // into the first frame.
  while (Clock::now() - start < std::chrono::milliseconds(700)) {
    auto window = x11.FindTitled(app.Pid(), "Tilvesen");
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
  // 3 is the length of the .so ending, which mkstemps keeps while it replaces the X's before it.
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
    // Each pass looks for the window before it polls for the exit, so the pass that sees the
    // process end has checked the screen as well.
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
