#pragma once
// A private D-Bus session bus for one test, so that programs which own a name on the session bus
// (one instance per session) can run side by side in tests that run in parallel. The accessibility
// bus stays the shared one: a second one would take over the display's pointer to it and leave the
// other tests without a tree when it goes.

#include <gio/gio.h>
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
      if (g_getenv("AT_SPI_BUS_ADDRESS") == nullptr) {
        KeepAccessibilityBus();
      }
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
    if (set_accessibility_) {
      g_unsetenv("AT_SPI_BUS_ADDRESS");
    }
  }
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

  bool ok() const { return !address_.empty(); }

 private:
  // Points AT_SPI_BUS_ADDRESS at the shared session's accessibility bus, when it has one.
  void KeepAccessibilityBus() {
    GDBusConnection* shared = g_dbus_connection_new_for_address_sync(
        old_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (shared == nullptr) {
      return;
    }
    GVariant* reply = g_dbus_connection_call_sync(shared, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                                  "GetAddress", nullptr, G_VARIANT_TYPE("(s)"),
                                                  G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (reply != nullptr) {
      const char* address = nullptr;
      g_variant_get(reply, "(&s)", &address);
      if (address != nullptr && *address != '\0') {
        g_setenv("AT_SPI_BUS_ADDRESS", address, TRUE);
        set_accessibility_ = true;
      }
      g_variant_unref(reply);
    }
    g_object_unref(shared);
  }

  GPid pid_ = 0;
  std::string address_;
  std::string old_;
  bool set_accessibility_ = false;
};

}  // namespace tilvesen::testing
