#pragma once

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tilvesen::cairo_shapes {

// Small drawing helpers for the mascot: colours as 0xRRGGBB, shapes in the current user space.

inline constexpr double kPi = 3.14159265358979323846;
// The control-point distance that makes a cubic Bezier a quarter ellipse.
inline constexpr double kQuarter = 0.5522847498307936;

inline constexpr uint32_t kWhite = 0xFFFFFF;
inline constexpr uint32_t kPearl1 = 0xF0F2FA;
inline constexpr uint32_t kPearl2 = 0xC3C8E4;

inline double red(uint32_t rgb) { return ((rgb >> 16) & 0xFF) / 255.0; }
inline double green(uint32_t rgb) { return ((rgb >> 8) & 0xFF) / 255.0; }
inline double blue(uint32_t rgb) { return (rgb & 0xFF) / 255.0; }

inline void setColor(cairo_t* cr, uint32_t rgb, double opacity = 1.0) {
  cairo_set_source_rgba(cr, red(rgb), green(rgb), blue(rgb), opacity);
}

inline void addStop(cairo_pattern_t* pattern, double offset, uint32_t rgb, double opacity = 1.0) {
  cairo_pattern_add_color_stop_rgba(pattern, offset, red(rgb), green(rgb), blue(rgb), opacity);
}

inline cairo_pattern_t* linear(double x0, double y0, double x1, double y1) {
  cairo_pattern_t* pattern = cairo_pattern_create_linear(x0, y0, x1, y1);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  return pattern;
}

inline cairo_pattern_t* radial(double cx, double cy, double radius) {
  cairo_pattern_t* pattern = cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  return pattern;
}

inline cairo_pattern_t* pearl(double cx, double cy, double radius, double middle) {
  cairo_pattern_t* pattern = radial(cx, cy, radius);
  addStop(pattern, 0, kWhite);
  addStop(pattern, middle, kPearl1);
  addStop(pattern, 1, kPearl2);
  return pattern;
}

inline void oval(cairo_t* cr, double cx, double cy, double width, double height) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, width / 2, height / 2);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_close_path(cr);
  cairo_restore(cr);
}

inline void circle(cairo_t* cr, double cx, double cy, double radius) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, radius, 0, 2 * kPi);
  cairo_close_path(cr);
}

// A rectangle whose top corners have the radii (tx, ty) and bottom corners (bx, by). Radii that
// do not fit are scaled down together, as a rounded rectangle does.
inline void roundedRect(cairo_t* cr, double x0, double y0, double x1, double y1, double tx, double ty, double bx,
                        double by) {
  const double width = x1 - x0;
  const double height = y1 - y0;
  double scale = 1.0;
  if (tx > 0 && 2 * tx > width) scale = std::min(scale, width / (2 * tx));
  if (bx > 0 && 2 * bx > width) scale = std::min(scale, width / (2 * bx));
  if (ty + by > height && ty + by > 0) scale = std::min(scale, height / (ty + by));
  tx *= scale;
  ty *= scale;
  bx *= scale;
  by *= scale;
  const double k = kQuarter;
  cairo_new_sub_path(cr);
  cairo_move_to(cr, x0 + tx, y0);
  cairo_line_to(cr, x1 - tx, y0);
  cairo_curve_to(cr, x1 - tx + k * tx, y0, x1, y0 + ty - k * ty, x1, y0 + ty);
  cairo_line_to(cr, x1, y1 - by);
  cairo_curve_to(cr, x1, y1 - by + k * by, x1 - bx + k * bx, y1, x1 - bx, y1);
  cairo_line_to(cr, x0 + bx, y1);
  cairo_curve_to(cr, x0 + bx - k * bx, y1, x0, y1 - by + k * by, x0, y1 - by);
  cairo_line_to(cr, x0, y0 + ty);
  cairo_curve_to(cr, x0, y0 + ty - k * ty, x0 + tx - k * tx, y0, x0 + tx, y0);
  cairo_close_path(cr);
}

inline void roundedRect(cairo_t* cr, double x0, double y0, double x1, double y1, double r) {
  roundedRect(cr, x0, y0, x1, y1, r, r, r, r);
}

inline void fillPattern(cairo_t* cr, cairo_pattern_t* pattern) {
  cairo_set_source(cr, pattern);
  cairo_fill(cr);
}

// Makes the user space unturned about the design point (x, y), keeping its scale and where that
// point lies on the device. An image whose content is smooth (a gradient, a glow) is then sampled
// straight: Cairo samples a turned image tens of times slower, and on such content the head's turn
// of a few degrees about the element's own centre cannot be seen. Shapes keep their turned edges.
inline void straighten(cairo_t* cr, double centreX, double centreY) {
  cairo_matrix_t ctm;
  cairo_get_matrix(cr, &ctm);
  const double unit = std::sqrt(std::fabs(ctm.xx * ctm.yy - ctm.xy * ctm.yx));
  double x = centreX;
  double y = centreY;
  cairo_user_to_device(cr, &x, &y);
  cairo_identity_matrix(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, unit, unit);
  cairo_translate(cr, -centreX, -centreY);
}

// Paints a glow image over its own box, unturned about (x, y): a straight box is one step.
inline void paintStraight(cairo_t* cr, cairo_pattern_t* glow, double x, double y, double x0, double y0, double x1,
                          double y1) {
  cairo_save(cr);
  straighten(cr, x, y);
  cairo_new_path(cr);
  cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
  cairo_set_source(cr, glow);
  cairo_fill(cr);
  cairo_restore(cr);
}

// A pattern built for one frame, released at the end of its scope.
class FramePattern {
 public:
  explicit FramePattern(cairo_pattern_t* pattern) : _pattern(pattern) {}
  FramePattern(const FramePattern&) = delete;
  FramePattern& operator=(const FramePattern&) = delete;
  ~FramePattern() { cairo_pattern_destroy(_pattern); }
  cairo_pattern_t* get() const { return _pattern; }

 private:
  cairo_pattern_t* _pattern;
};

inline uint32_t lerpColor(uint32_t from, uint32_t to, double amount) {
  uint32_t result = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const double a = (from >> shift) & 0xFF;
    const double b = (to >> shift) & 0xFF;
    result |= static_cast<uint32_t>(std::lround(a + (b - a) * amount)) << shift;
  }
  return result;
}

}  // namespace tilvesen::cairo_shapes
