#pragma once
// A private D-Bus session bus for one test, so that programs which own a name on the session bus
// (one instance per session) can run side by side in tests that run in parallel.

#include <glib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace tilvesen::testing {

class PrivateSessionBus {
 public:
  // Starts dbus-daemon and points DBUS_SESSION_BUS_ADDRESS of this process (and so of its
  // children) at it; the old value comes back on destruction.
  PrivateSessionBus() {
    const char* old = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    if (old != nullptr) {
      old_ = old;
    }
    const char* argv[] = {"dbus-daemon", "--session", "--nofork", "--print-address=1", nullptr};
    int out = -1;
    if (!g_spawn_async_with_pipes(nullptr, const_cast<char**>(argv), nullptr,
                                  static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                                           G_SPAWN_STDERR_TO_DEV_NULL),
                                  nullptr, nullptr, &pid_, nullptr, &out, nullptr, nullptr)) {
      return;
    }
    char c = 0;
    while (read(out, &c, 1) == 1 && c != '\n') {
      address_ += c;
    }
    close(out);
    if (!address_.empty()) {
      g_setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), TRUE);
    }
  }
  ~PrivateSessionBus() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (old_.empty()) {
      g_unsetenv("DBUS_SESSION_BUS_ADDRESS");
    } else {
      g_setenv("DBUS_SESSION_BUS_ADDRESS", old_.c_str(), TRUE);
    }
  }
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

  bool ok() const { return !address_.empty(); }

 private:
  GPid pid_ = 0;
  std::string address_;
  std::string old_;
};

}  // namespace tilvesen::testing
