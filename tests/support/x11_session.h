/*
 * Gives a test an outside view of a program. Process starts it and collects its exit code, X11
 * looks through the root window's children for that pid and a title, and WaitFor repeats such
 * checks until they hold or time runs out. Call ok() before other X11 methods, because they hand
 * the display to Xlib without checking it.
 */
#pragma once
// Watching and closing a program's windows on an X display, and running it as a child process.
// Include after gtest or benchmark headers: Xlib's macros (None, Bool, Status) would break theirs.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tilvesen::testing {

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

  // Looks only at direct children of the root, so a client window must sit there itself and not
  // inside a window manager's frame. The first match wins, and nullopt also covers a failed query.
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
      // The window may have been destroyed since the tree was read; it is then passed over like
      // one that does not match.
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
    // Format 32 makes the receiver read the data as longs, which is why l[] is filled.
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    XSendEvent(display_, window, False, NoEventMask, &event);
    // XSendEvent only queues the request. A caller that next polls just the process makes no
    // further Xlib call that would send it.
    XFlush(display_);
  }

 private:
  std::vector<unsigned char> Property(Window window, const char* name, Atom type, int& format, unsigned long& items) {
    Atom actualType = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // A failed request can leave the outputs untouched, and callers read items even when the
    // result is empty.
    items = 0;
    if (XGetWindowProperty(display_, window, XInternAtom(display_, name, False), 0, 1024, False, type, &actualType,
                           &format, &items, &after, &data) != Success ||
        data == nullptr) {
      return {};
    }
    // Xlib returns 32-bit items as C longs. Where long has 8 bytes, a single pid therefore takes 8
    // bytes here, not 4.
    size_t unit = format == 32 ? sizeof(long) : static_cast<size_t>(format / 8);
    std::vector<unsigned char> bytes(data, data + items * unit);
    XFree(data);
    return bytes;
  }

  // Gives -1 when the property is absent or is not exactly one 32-bit item.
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

  // One direction is enough: a window maximized only horizontally counts as maximized.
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

class Process {
 public:
  explicit Process(const std::filesystem::path& program) {
    pid_ = fork();
    if (pid_ == 0) {
      // execl returns only on failure. _exit then ends the child without running the exit handlers
      // or flushing the stdio buffers it inherited from the test.
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Process() {
    // A stored status means the child is already reaped and its pid may belong to another process,
    // so it must not be signalled. Otherwise waitpid follows the kill so that no zombie stays
    // behind.
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  pid_t Pid() const { return pid_; }

  // The exit code once the process has ended, polling without blocking.
  std::optional<int> Poll() {
    if (!status_) {
      int status = 0;
      // A child can be reaped only once, so the result is kept for later calls. While it runs,
      // waitpid gives 0 and the status stays empty. Death by SIGKILL (9) is reported as 137.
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

template <typename Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds limit) {
  auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    if (condition()) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // One last check catches a condition that came true during the final sleep, and gives a zero
  // limit one try.
  return condition();
}

}  // namespace tilvesen::testing
