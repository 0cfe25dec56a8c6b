#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

namespace tilvesen {

// Draws shapes through a normal (Gaussian) blur of their coverage. Cairo has none of its own: the
// shape is rasterised into an alpha mask at the target's pixel resolution, blurred there with three
// box passes per axis sized to the standard deviation (the usual fast approximation of a
// Gaussian), and the colour is painted through it. The buffers are reused from frame to frame.
class BlurMask {
 public:
  BlurMask() = default;
  BlurMask(const BlurMask&) = delete;
  BlurMask& operator=(const BlurMask&) = delete;
  ~BlurMask();

  // Starts a shape that lies within the user-space box (x0, y0)-(x1, y1) of `target`, to be
  // blurred with the standard deviation `sigma` in user units. Returns the context to draw its
  // coverage into, with the target's transformation; any opaque source will do.
  cairo_t* begin(cairo_t* target, double sigma, double x0, double y0, double x1, double y1);
  // Blurs what was drawn since begin() and paints `argb` at `opacity` through it onto the target.
  void finish(cairo_t* target, uint32_t rgb, double opacity);
  // The same with `source` (in the target's current user space) in place of a colour. With a
  // sigma of 0 this fills a shape in one step: Cairo composites a turned or shaped fill with a
  // gradient one row at a time, each row at a high fixed cost.
  void finish(cairo_t* target, cairo_pattern_t* source);

  // Blurs an 8-bit coverage buffer in place; exposed for its tests.
  static void blur(uint8_t* pixels, int width, int height, int stride, double sigma, std::vector<uint8_t>& scratch);

 private:
  void _ensure(int width, int height, double scale);

  cairo_surface_t* _surface = nullptr;
  cairo_t* _context = nullptr;
  int _capacityWidth = 0;
  int _capacityHeight = 0;
  double _scale = 1.0;
  std::vector<uint8_t> _scratch;
  // The shape under way: its region in device units and pixels, and its blur in pixels.
  double _originX = 0;
  double _originY = 0;
  int _width = 0;
  int _height = 0;
  double _sigmaPixels = 0;
};

}  // namespace tilvesen
