#pragma once

#include <cairo.h>
#include <gdk/gdk.h>

#include <array>
#include <functional>

namespace tilvesen {

// The mascot's frames, drawn straight into image memory: a drawing recorded for the renderer
// would be drawn twice, once into the recording and once from it. Two buffers take turns; one is
// drawn into again only once the renderer has let go of the frame that showed it.
class MascotFrames {
 public:
  MascotFrames() = default;
  MascotFrames(const MascotFrames&) = delete;
  MascotFrames& operator=(const MascotFrames&) = delete;
  ~MascotFrames();

  // A new texture of `width` x `height` pixels holding what `paint` draws at `scale` pixels per
  // logical pixel. The caller owns the reference returned.
  GdkTexture* draw(int width, int height, double scale, const std::function<void(cairo_t*)>& paint);
  // The same frame as the image itself, for a renderer that draws with Cairo: it takes the image
  // as it is, where a texture would be converted pixel by pixel on every frame. Cairo keeps what a
  // recording of it showed when the image is drawn into again. The caller owns the reference.
  cairo_surface_t* drawImage(int width, int height, double scale, const std::function<void(cairo_t*)>& paint);

 private:
  struct Buffer {
    cairo_surface_t* surface = nullptr;
    GdkTexture* shown = nullptr;  // the last texture made from it; ours is one of its references
  };
  void _release(Buffer& buffer);
  // Paints into a free buffer, or into the spare one when both are still shown.
  Buffer& _paint(int width, int height, double scale, const std::function<void(cairo_t*)>& paint);

  std::array<Buffer, 2> _buffers{};
  Buffer _spare;
  size_t _next = 0;
};

}  // namespace tilvesen
