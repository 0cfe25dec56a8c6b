#pragma once

#include <cairo.h>
#include <gdk/gdk.h>

#include <array>
#include <functional>

namespace tilvesen {

// The mascot's frames as textures, drawn straight into image memory: a drawing recorded for the
// renderer would be drawn twice, once into the recording and once from it. Two buffers take
// turns; one is drawn into again only once the renderer has let go of the frame that showed it.
class MascotFrames {
 public:
  MascotFrames() = default;
  MascotFrames(const MascotFrames&) = delete;
  MascotFrames& operator=(const MascotFrames&) = delete;
  ~MascotFrames();

  // A new texture of `width` x `height` pixels holding what `paint` draws at `scale` pixels per
  // logical pixel. The caller owns the reference returned.
  GdkTexture* draw(int width, int height, double scale, const std::function<void(cairo_t*)>& paint);

 private:
  struct Buffer {
    cairo_surface_t* surface = nullptr;
    GdkTexture* shown = nullptr;  // the last texture made from it; ours is one of its references
  };
  void _release(Buffer& buffer);

  std::array<Buffer, 2> _buffers{};
  size_t _next = 0;
};

}  // namespace tilvesen
