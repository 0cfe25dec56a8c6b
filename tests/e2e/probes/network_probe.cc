// Prints "available=1" or "available=0" for the default network monitor at start and on every
// change, then exits after the given number of seconds.
//   e2e-network-probe [SECONDS]
#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>

namespace {

void Print(GNetworkMonitor* monitor) {
  std::printf("available=%d\n", g_network_monitor_get_network_available(monitor) ? 1 : 0);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  GNetworkMonitor* monitor = g_network_monitor_get_default();
  std::printf("monitor=%s\n", G_OBJECT_TYPE_NAME(monitor));
  Print(monitor);
  g_signal_connect(monitor, "notify::network-available",
                   G_CALLBACK(+[](GNetworkMonitor* m, GParamSpec*, gpointer) { Print(m); }), nullptr);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_timeout_add_seconds(static_cast<guint>(seconds > 0 && seconds <= 600 ? seconds : 60), +[](gpointer data) -> gboolean {
    g_main_loop_quit(static_cast<GMainLoop*>(data));
    return G_SOURCE_REMOVE;
  }, loop);
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  return 0;
}
