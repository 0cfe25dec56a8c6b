// Starts a program and reports, on the monotonic clock, when it was started, when its first
// top-level window was mapped and every time that window's contents changed on the X server
// (XDamage), one line per event:
//   exec <µs>            the moment just before exec
//   pid <pid>
//   mapped <µs> <window>
//   painted <µs>
//   exited <status>
// Only one program is expected to open windows on the display. Ends when the program ends.
//
//   window_probe PROGRAM [ARGUMENTS...]
//   window_probe --now      prints the monotonic clock in µs (for the script that drives it)
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string_view>

namespace {

long long NowMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// Windows too small to be a program's main window (helpers, input-method windows) are not it.
bool IsMainWindow(Display* display, Window window) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0) {
    return false;
  }
  return attributes.override_redirect == False && attributes.width >= 200 && attributes.height >= 200;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: window_probe PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  if (std::string_view(argv[1]) == "--now") {
    std::printf("%lld\n", NowMicroseconds());
    return 0;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "window_probe: cannot open the display\n");
    return 1;
  }
  int damageEvent = 0;
  int damageError = 0;
  if (XDamageQueryExtension(display, &damageEvent, &damageError) == 0) {
    std::fprintf(stderr, "window_probe: the X server has no DAMAGE extension\n");
    return 1;
  }
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  const long long started = NowMicroseconds();
  const pid_t child = fork();
  if (child < 0) {
    std::perror("window_probe: fork");
    return 1;
  }
  if (child == 0) {
    close(ConnectionNumber(display));
    execvp(argv[1], argv + 1);
    std::perror("window_probe: exec");
    _exit(127);
  }
  std::printf("exec %lld\npid %d\n", started, static_cast<int>(child));
  std::fflush(stdout);

  Window watched = None;
  Damage damage = None;
  for (;;) {
    int status = 0;
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) {
      std::printf("exited %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
      break;
    }
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      const long long now = NowMicroseconds();
      if (event.type == MapNotify && watched == None && IsMainWindow(display, event.xmap.window)) {
        watched = event.xmap.window;
        std::printf("mapped %lld %lu\n", now, watched);
        damage = XDamageCreate(display, watched, XDamageReportNonEmpty);
      } else if (event.type == damageEvent + XDamageNotify) {
        const auto* notify = reinterpret_cast<XDamageNotifyEvent*>(&event);
        if (notify->damage == damage) {
          std::printf("painted %lld\n", now);
          XDamageSubtract(display, damage, None, None);
        }
      }
    }
    std::fflush(stdout);
    pollfd x{ConnectionNumber(display), POLLIN, 0};
    if (poll(&x, 1, 50) < 0 && errno != EINTR) {
      break;
    }
  }
  XCloseDisplay(display);
  return 0;
}
