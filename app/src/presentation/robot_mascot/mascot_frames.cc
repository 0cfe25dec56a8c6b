/*
 * Draws each frame into an ARGB image that is kept while its pixel size stays the same and
 * replaced when it changes.
 */
#include "src/presentation/robot_mascot/mascot_frames.h"

#include <cstring>

namespace tilvesen {

MascotFrames::~MascotFrames() {
  if (_surface != nullptr) {
    cairo_surface_destroy(_surface);
  }
}

cairo_surface_t* MascotFrames::draw(int width, int height, double scale, const std::function<void(cairo_t*)>& paint) {
  if (_surface != nullptr &&
      (cairo_image_surface_get_width(_surface) != width || cairo_image_surface_get_height(_surface) != height)) {
    cairo_surface_destroy(_surface);
    _surface = nullptr;
  }
  if (_surface == nullptr) {
    _surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  }
  cairo_surface_set_device_scale(_surface, scale, scale);
  // The image still holds the previous frame, so it is cleared to transparent first. Writing to
  // the pixels directly needs this flush before and the mark_dirty after.
  cairo_surface_flush(_surface);
  const int stride = cairo_image_surface_get_stride(_surface);
  if (unsigned char* data = cairo_image_surface_get_data(_surface)) {
    std::memset(data, 0, static_cast<size_t>(stride) * height);
  }
  cairo_surface_mark_dirty(_surface);
  cairo_t* cr = cairo_create(_surface);
  paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(_surface);
  return _surface;
}

}  // namespace tilvesen
