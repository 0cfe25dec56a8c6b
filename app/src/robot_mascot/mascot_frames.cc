/*
 * Renders mascot frames with cairo and hands them out as GDK textures without copying pixels.
 * draw() looks for a buffer whose last texture nobody else holds, clears it, lets `paint` fill it
 * and wraps its memory in a new texture. Reference counts decide reuse, so a buffer's `shown`
 * reference must stay the single one kept here. When both buffers are busy, a temporary one serves
 * for that frame.
 */
#include "src/robot_mascot/mascot_frames.h"

#include <cstring>

namespace tilvesen {

MascotFrames::~MascotFrames() {
  for (Buffer& buffer : _buffers) {
    _release(buffer);
  }
}

// Drops just our references. A texture still held elsewhere has its own reference to the surface,
// so its pixels stay valid.
void MascotFrames::_release(Buffer& buffer) {
  g_clear_object(&buffer.shown);
  if (buffer.surface != nullptr) {
    cairo_surface_destroy(buffer.surface);
    buffer.surface = nullptr;
  }
}

GdkTexture* MascotFrames::draw(int width, int height, double scale, const std::function<void(cairo_t*)>& paint) {
  Buffer* free = nullptr;
  // Starts at the buffer after the last one used. With _next at 1 and buffer 1 busy, the second
  // step tries (1 + 1) % 2 = 0; if that is free, _next becomes (1 + 1 + 1) % 2 = 1.
  for (size_t i = 0; i < _buffers.size() && free == nullptr; ++i) {
    Buffer& candidate = _buffers[(_next + i) % _buffers.size()];
    // Only our own reference left: no frame on its way to the screen shows this buffer.
    if (candidate.shown == nullptr || G_OBJECT(candidate.shown)->ref_count == 1) {
      free = &candidate;
      _next = (_next + i + 1) % _buffers.size();
    }
  }
  Buffer spare;
  Buffer& buffer = free != nullptr ? *free : spare;
  // Our old texture must go before the memory is written, as a texture's content may not change
  // while it exists.
  g_clear_object(&buffer.shown);
  if (buffer.surface != nullptr && (cairo_image_surface_get_width(buffer.surface) != width ||
                                    cairo_image_surface_get_height(buffer.surface) != height)) {
    cairo_surface_destroy(buffer.surface);
    buffer.surface = nullptr;
  }
  if (buffer.surface == nullptr) {
    buffer.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  }
  // Set for each frame, because a buffer of unchanged pixel size can be asked for at another
  // scale.
  cairo_surface_set_device_scale(buffer.surface, scale, scale);
  cairo_surface_flush(buffer.surface);
  const int stride = cairo_image_surface_get_stride(buffer.surface);
  unsigned char* data = cairo_image_surface_get_data(buffer.surface);
  // A reused surface still holds an earlier frame. Writing behind cairo's back needs the flush
  // before and the dirty mark after.
  std::memset(data, 0, static_cast<size_t>(stride) * height);
  cairo_surface_mark_dirty(buffer.surface);
  cairo_t* cr = cairo_create(buffer.surface);
  paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(buffer.surface);

  // The texture reads the buffer's memory in place and keeps the buffer alive while it exists.
  GBytes* bytes = g_bytes_new_with_free_func(data, static_cast<gsize>(stride) * height,
                                             reinterpret_cast<GDestroyNotify>(cairo_surface_destroy),
                                             cairo_surface_reference(buffer.surface));
  // Cairo's ARGB32 is GDK's default memory layout.
  GdkTexture* texture = gdk_memory_texture_new(width, height, GDK_MEMORY_DEFAULT, bytes, static_cast<gsize>(stride));
  g_bytes_unref(bytes);
  if (free != nullptr) {
    // The extra reference raises the count to two, the caller's and ours. Once it is back to one,
    // the search above sees the buffer as free.
    buffer.shown = GDK_TEXTURE(g_object_ref(texture));
  } else {
    _release(spare);
  }
  return texture;
}

}  // namespace tilvesen
