#pragma once

#include <cairo.h>

#include <functional>

namespace tilvesen {

// A fill that never changes (a gradient, or a colour already cut to a shape), drawn once per scale
// into an image of the box it covers and then sampled from there: Cairo's gradients and clips cost
// far more per pixel than an image lookup. The shapes filled with it keep their exact edges.
class GradientTexture {
 public:
  GradientTexture() = default;
  // Takes over `gradient`, which is used only within the design-unit box (x0, y0)-(x1, y1).
  GradientTexture(cairo_pattern_t* gradient, double x0, double y0, double x1, double y1);
  // What `draw` paints in design units, used only within the box.
  GradientTexture(std::function<void(cairo_t*)> draw, double x0, double y0, double x1, double y1);
  GradientTexture(const GradientTexture&) = delete;
  GradientTexture& operator=(const GradientTexture&) = delete;
  GradientTexture(GradientTexture&& other) noexcept;
  GradientTexture& operator=(GradientTexture&& other) noexcept;
  ~GradientTexture();

  // The source to fill with at `scale` device pixels per design unit.
  cairo_pattern_t* at(double scale);
  // The gradient itself, for drawing under a large turn, where Cairo samples a turned image more
  // slowly than it computes the gradient; null for a drawing.
  cairo_pattern_t* gradient() const { return _gradient; }
  // For sharp content that moves by fractions of a pixel: sampled with a blend of the nearest
  // pixels, so that it moves smoothly.
  void sampleSmoothly() { _smooth = true; }

 private:
  void _release();

  cairo_pattern_t* _gradient = nullptr;
  std::function<void(cairo_t*)> _draw;
  cairo_pattern_t* _texture = nullptr;
  double _scale = 0;
  bool _smooth = false;
  double _x0 = 0;
  double _y0 = 0;
  double _x1 = 0;
  double _y1 = 0;
};

}  // namespace tilvesen
