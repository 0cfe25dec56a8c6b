/*
 * Reads an image file asynchronously, decodes it into a texture and keeps it in one process-wide
 * slot that cachedLogo reads. A failed read or decode leaves the slot empty, so a later
 * precacheLogo call tries again.
 */
#include "src/status_view/loading_view.h"

#include <gio/gio.h>

namespace tilvesen {
namespace {

engine::GObjectPtr<GdkTexture>& LogoCache() {
  static engine::GObjectPtr<GdkTexture> logo;
  return logo;
}

}  // namespace

engine::Task<void> LoadingView::precacheLogo(std::string path) {
  if (LogoCache()) {
    co_return;
  }
  engine::GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
  // The lambda may refer to file because the coroutine frame keeps it alive across the wait.
  auto result = co_await engine::AsyncOperation(
      [&file](GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
        g_file_load_bytes_async(file.get(), cancellable, callback, data);
      });
  GError* error = nullptr;
  GBytes* bytes = g_file_load_bytes_finish(file.get(), result.get(), nullptr, &error);
  if (bytes == nullptr) {
    g_clear_error(&error);
    co_return;
  }
  GdkTexture* texture = gdk_texture_new_from_bytes(bytes, &error);
  g_bytes_unref(bytes);
  if (texture == nullptr) {
    g_clear_error(&error);
    co_return;
  }
  LogoCache() = engine::GObjectPtr<GdkTexture>(texture);
}

GdkTexture* LoadingView::cachedLogo() { return LogoCache().get(); }

}  // namespace tilvesen
