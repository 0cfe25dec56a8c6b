#include "src/core/url_launcher.h"

#include <gdk/gdkx.h>
#include <gio/gio.h>
#include <gtk/gtk.h>

#include <utility>

#include "engine/gobject_ptr.h"

namespace tilvesen {

namespace {

// The display's launch context gives the program a startup id (X11) or an activation token
// (Wayland), without which a desktop that prevents focus stealing opens it behind the app.
engine::GObjectPtr<GAppLaunchContext> LaunchContext() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) {
    return {};
  }
  // The user's click or key, where the launch runs inside one; otherwise GDK takes the time of
  // the user's last action in the app. An X11 id with no time at all would tell the window
  // manager never to focus the browser: then it is better left to its own rules.
  const guint32 time = gtk_get_current_event_time();
  if (time == GDK_CURRENT_TIME && GDK_IS_X11_DISPLAY(display) && gdk_x11_display_get_user_time(display) == 0) {
    return {};
  }
  GdkAppLaunchContext* context = gdk_display_get_app_launch_context(display);
  if (time != GDK_CURRENT_TIME) {
    gdk_app_launch_context_set_timestamp(context, time);
  }
  return engine::GObjectPtr<GAppLaunchContext>(G_APP_LAUNCH_CONTEXT(context));
}

}  // namespace

engine::Task<bool> DesktopUrlLauncher::launch(std::string url) {
  const std::string uri = std::move(url);
  const engine::GObjectPtr<GAppLaunchContext> context = LaunchContext();
  auto result = co_await engine::AsyncOperation(
      [&uri, &context](GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
        g_app_info_launch_default_for_uri_async(uri.c_str(), context.get(), cancellable, callback, data);
      });
  if (!result) {
    co_return false;
  }
  GError* error = nullptr;
  const gboolean launched = g_app_info_launch_default_for_uri_finish(result.get(), &error);
  g_clear_error(&error);
  co_return launched != FALSE;
}

}  // namespace tilvesen
