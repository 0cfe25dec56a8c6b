/*
 * Draws a ripple ring by painting white through a coverage mask made on first use for the ring's
 * size. `paint` first compares the context's matrix and device scale with those the masks were
 * made for and drops the masks on a difference. It then rounds `spread` to a size, has `_make`
 * fill the slot if it is empty, and paints. Masks are therefore reused only while the
 * transformation stays the same, its position included.
 */
#include "src/presentation/robot_mascot/ripple_rings.h"

#include <algorithm>
#include <cmath>

#include "src/presentation/robot_mascot/cairo_shapes.h"

namespace tilvesen {

using namespace cairo_shapes;

RippleRings::~RippleRings() { _clear(); }

void RippleRings::_clear() {
  for (Ring& ring : _rings) {
    if (ring.mask != nullptr) {
      cairo_surface_destroy(ring.mask);
      ring = Ring{};
    }
  }
}

// Needs `_matrix` and `_scale` already taken from `cr`, as `paint` does. The padding of 2 units
// leaves room for the half of the stroke, 0.8 units, that lies outside the ellipse.
RippleRings::Ring RippleRings::_make(cairo_t* cr, int size) const {
  const double a = 66 + 52 * (static_cast<double>(size) / kSizes);
  const double corners[4][2] = {{150 - a - 2, 232 - 0.21 * a - 2},
                                {150 + a + 2, 232 - 0.21 * a - 2},
                                {150 - a - 2, 232 + 0.21 * a + 2},
                                {150 + a + 2, 232 + 0.21 * a + 2}};
  double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
  for (const auto& corner : corners) {
    double x = corner[0];
    double y = corner[1];
    cairo_user_to_device(cr, &x, &y);
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
  }
  // Whole device pixels, so that the mask lies pixel for pixel on the target.
  const double left = std::floor(minX * _scale);
  const double top = std::floor(minY * _scale);
  const int width = std::clamp(static_cast<int>(std::ceil(maxX * _scale) - left), 1, 8192);
  const int height = std::clamp(static_cast<int>(std::ceil(maxY * _scale) - top), 1, 8192);
  Ring ring;
  ring.mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
  cairo_surface_set_device_scale(ring.mask, _scale, _scale);
  ring.x = left / _scale;
  ring.y = top / _scale;
  cairo_t* draw = cairo_create(ring.mask);
  cairo_matrix_t shift;
  cairo_matrix_init_translate(&shift, -ring.x, -ring.y);
  cairo_matrix_t local;
  // In this order the drawing's matrix applies first and the shift to the mask's corner second.
  cairo_matrix_multiply(&local, &_matrix, &shift);
  cairo_set_matrix(draw, &local);
  cairo_set_line_width(draw, 1.6);
  cairo_set_line_cap(draw, CAIRO_LINE_CAP_BUTT);
  oval(draw, 150, 232, 2 * a, 0.42 * a);
  cairo_stroke(draw);
  cairo_destroy(draw);
  return ring;
}

void RippleRings::paint(cairo_t* cr, double spread, double opacity) {
  if (!(opacity > 0) || !std::isfinite(spread)) {
    return;
  }
  cairo_matrix_t matrix;
  cairo_get_matrix(cr, &matrix);
  double scale = 1.0;
  double unused = 1.0;
  cairo_surface_get_device_scale(cairo_get_target(cr), &scale, &unused);
  if (matrix.xx != _matrix.xx || matrix.yx != _matrix.yx || matrix.xy != _matrix.xy || matrix.yy != _matrix.yy ||
      matrix.x0 != _matrix.x0 || matrix.y0 != _matrix.y0 || scale != _scale) {
    _clear();
    _matrix = matrix;
    _scale = scale;
  }
  // A spread of 0.5 gives size 90 and so a = 92; 0.999 rounds to 180 and is held at 179, the last
  // slot.
  const int size = std::clamp(static_cast<int>(std::lround(spread * kSizes)), 0, kSizes - 1);
  Ring& ring = _rings[static_cast<size_t>(size)];
  if (ring.mask == nullptr) {
    ring = _make(cr, size);
  }
  cairo_save(cr);
  // The mask was drawn through the matrix already, so it is placed in device units without
  // applying the matrix again.
  cairo_identity_matrix(cr);
  setColor(cr, kWhite, opacity);
  cairo_new_path(cr);
  cairo_rectangle(cr, ring.x, ring.y, cairo_image_surface_get_width(ring.mask) / _scale,
                  cairo_image_surface_get_height(ring.mask) / _scale);
  cairo_clip(cr);
  cairo_mask_surface(cr, ring.mask, ring.x, ring.y);
  cairo_restore(cr);
}

}  // namespace tilvesen
