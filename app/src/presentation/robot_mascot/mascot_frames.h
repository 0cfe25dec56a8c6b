#pragma once

#include <cairo.h>

#include <functional>

namespace tilvesen {

// The mascot's frames, drawn into one image that is kept from frame to frame: the window's own
// surface is slow at the painter's masks and gradients, an image takes them at memory speed and
// is then copied in one go.
class MascotFrames {
 public:
  MascotFrames() = default;
  MascotFrames(const MascotFrames&) = delete;
  MascotFrames& operator=(const MascotFrames&) = delete;
  ~MascotFrames();

  // The image of `width` x `height` pixels holding what `paint` draws at `scale` pixels per
  // logical pixel. It stays ours and is drawn into again on the next call.
  cairo_surface_t* draw(int width, int height, double scale, const std::function<void(cairo_t*)>& paint);

 private:
  cairo_surface_t* _surface = nullptr;
};

}  // namespace tilvesen
