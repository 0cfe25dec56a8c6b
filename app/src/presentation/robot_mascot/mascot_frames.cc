#include "src/presentation/robot_mascot/mascot_frames.h"

#include <cstring>

namespace tilvesen {

MascotFrames::~MascotFrames() {
  for (Buffer& buffer : _buffers) {
    _release(buffer);
  }
  _release(_spare);
}

void MascotFrames::_release(Buffer& buffer) {
  g_clear_object(&buffer.shown);
  if (buffer.surface != nullptr) {
    cairo_surface_destroy(buffer.surface);
    buffer.surface = nullptr;
  }
}

MascotFrames::Buffer& MascotFrames::_paint(int width, int height, double scale,
                                           const std::function<void(cairo_t*)>& paint) {
  Buffer* free = nullptr;
  for (size_t i = 0; i < _buffers.size() && free == nullptr; ++i) {
    Buffer& candidate = _buffers[(_next + i) % _buffers.size()];
    // Only our own reference left: no frame on its way to the screen shows this buffer.
    if (candidate.shown == nullptr || G_OBJECT(candidate.shown)->ref_count == 1) {
      free = &candidate;
      _next = (_next + i + 1) % _buffers.size();
    }
  }
  Buffer& buffer = free != nullptr ? *free : _spare;
  g_clear_object(&buffer.shown);
  if (buffer.surface != nullptr && (cairo_image_surface_get_width(buffer.surface) != width ||
                                    cairo_image_surface_get_height(buffer.surface) != height)) {
    cairo_surface_destroy(buffer.surface);
    buffer.surface = nullptr;
  }
  if (buffer.surface == nullptr) {
    buffer.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  }
  cairo_surface_set_device_scale(buffer.surface, scale, scale);
  cairo_surface_flush(buffer.surface);
  const int stride = cairo_image_surface_get_stride(buffer.surface);
  std::memset(cairo_image_surface_get_data(buffer.surface), 0, static_cast<size_t>(stride) * height);
  cairo_surface_mark_dirty(buffer.surface);
  cairo_t* cr = cairo_create(buffer.surface);
  paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(buffer.surface);
  return buffer;
}

GdkTexture* MascotFrames::draw(int width, int height, double scale, const std::function<void(cairo_t*)>& paint) {
  Buffer& buffer = _paint(width, height, scale, paint);
  const int stride = cairo_image_surface_get_stride(buffer.surface);
  unsigned char* data = cairo_image_surface_get_data(buffer.surface);
  // The texture reads the buffer's memory in place and keeps the buffer alive while it exists.
  GBytes* bytes = g_bytes_new_with_free_func(data, static_cast<gsize>(stride) * height,
                                             reinterpret_cast<GDestroyNotify>(cairo_surface_destroy),
                                             cairo_surface_reference(buffer.surface));
  // Cairo's ARGB32 is GDK's default memory layout.
  GdkTexture* texture = gdk_memory_texture_new(width, height, GDK_MEMORY_DEFAULT, bytes, static_cast<gsize>(stride));
  g_bytes_unref(bytes);
  if (&buffer == &_spare) {
    _release(_spare);
  } else {
    buffer.shown = GDK_TEXTURE(g_object_ref(texture));
  }
  return texture;
}

cairo_surface_t* MascotFrames::drawImage(int width, int height, double scale,
                                         const std::function<void(cairo_t*)>& paint) {
  Buffer& buffer = _paint(width, height, scale, paint);
  cairo_surface_t* image = cairo_surface_reference(buffer.surface);
  if (&buffer == &_spare) {
    _release(_spare);
  }
  return image;
}

}  // namespace tilvesen
