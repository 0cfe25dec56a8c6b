// Loads one URL in a WebKitGTK (GTK 3) web view and prints "status=<HTTP status>" for the main resource,
// or "error=<domain>:<code> <message>" when the load fails. Exits 0 when a status was received.
// With "stay", the window stays open until the timeout (for looking at it).
//   e2e-webkit-probe URL [TIMEOUT_SECONDS [stay]]
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// State shared by the signal handlers and the timer through their data pointer. exitCode 3 means
// no outcome yet and doubles as the exit status of a timeout; a received status sets 0, a failed
// load 1.
struct Probe {
  GMainLoop* loop = nullptr;
  int exitCode = 3;
  bool stay = false;
};

// Flushes at once because with stay the process lives on, and a reader on a pipe would otherwise
// not see the result until exit. The loop then runs until the timer quits it.
void Finish(Probe* probe) {
  std::fflush(stdout);
  if (!probe->stay) {
    g_main_loop_quit(probe->loop);
  }
}

void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  // WebKit also emits the finished event after a failed load, so a changed exitCode keeps a second
  // result line from following the error.
  if (event != WEBKIT_LOAD_FINISHED || probe->exitCode != 3) {
    return;
  }
  WebKitWebResource* resource = webkit_web_view_get_main_resource(view);
  WebKitURIResponse* response = resource != nullptr ? webkit_web_resource_get_response(resource) : nullptr;
  if (response != nullptr) {
    std::printf("status=%u\n", webkit_uri_response_get_status_code(response));
    // Any HTTP status counts as an answer: a 404 page prints "status=404" and still exits 0.
    probe->exitCode = 0;
  } else {
    std::printf("error=no-response\n");
    probe->exitCode = 1;
  }
  Finish(probe);
}

gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, const char*, GError* error, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  std::printf("error=%s:%d %s\n", g_quark_to_string(error->domain), error->code, error->message);
  probe->exitCode = 1;
  Finish(probe);
  // TRUE marks the failure as handled, so WebKit shows no error page of its own.
  return TRUE;
}

gboolean OnTlsErrors(WebKitWebView*, const char*, GTlsCertificate*, GTlsCertificateFlags flags, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  std::printf("error=tls:%d\n", static_cast<int>(flags));
  probe->exitCode = 1;
  Finish(probe);
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: e2e-webkit-probe URL [TIMEOUT_SECONDS]\n", stderr);
    return 2;
  }
  // atoi yields 0 for text that is not a number, which the timer below turns into 60 seconds.
  const int timeout = argc > 2 ? std::atoi(argv[2]) : 60;
  gtk_init(nullptr, nullptr);
  // Lives on the stack; the handlers may point to it because main stays in the loop while they
  // run.
  Probe probe;
  probe.stay = argc > 3 && std::strcmp(argv[3], "stay") == 0;
  probe.loop = g_main_loop_new(nullptr, FALSE);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* view = webkit_web_view_new();
  gtk_window_set_title(GTK_WINDOW(window), "WebKit probe");
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  gtk_widget_show(view);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), &probe);
  g_signal_connect(view, "load-failed", G_CALLBACK(OnLoadFailed), &probe);
  g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(OnTlsErrors), &probe);
  gtk_window_present(GTK_WINDOW(window));
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  g_timeout_add_seconds(static_cast<guint>(timeout > 0 ? timeout : 60), +[](gpointer data) -> gboolean {
    auto* waiting = static_cast<Probe*>(data);
    // With stay the timer also fires after a result, as in "15 stay": the earlier line and exit
    // code then stand.
    if (waiting->exitCode == 3) {
      std::printf("error=timeout\n");
    }
    g_main_loop_quit(waiting->loop);
    return G_SOURCE_REMOVE;
  }, &probe);
  g_main_loop_run(probe.loop);
  std::fflush(stdout);
  gtk_widget_destroy(window);
  g_main_loop_unref(probe.loop);
  return probe.exitCode;
}
