#include "src/core/url_launcher.h"

#include <gio/gio.h>

#include <utility>

namespace tilvesen {

engine::Task<bool> DesktopUrlLauncher::launch(std::string url) {
  const std::string uri = std::move(url);
  auto result = co_await engine::AsyncOperation(
      [&uri](GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
        g_app_info_launch_default_for_uri_async(uri.c_str(), nullptr, cancellable, callback, data);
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
