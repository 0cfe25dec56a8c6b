#include "src/presentation/robot_mascot/ripple_rings.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace tilvesen {
namespace {

struct Placement {
  double scale;
  double x;
  double y;
  double deviceScale;
};

// Draws a ripple with `draw` into a fresh surface of 360 x 320 device pixels at `p`.
template <typename Draw>
cairo_surface_t* drawAt(const Placement& p, Draw&& draw) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 360, 320);
  cairo_surface_set_device_scale(surface, p.deviceScale, p.deviceScale);
  cairo_t* cr = cairo_create(surface);
  cairo_translate(cr, p.x, p.y);
  cairo_scale(cr, p.scale, p.scale);
  draw(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  return surface;
}

int largestDifference(cairo_surface_t* a, cairo_surface_t* b) {
  const int stride = cairo_image_surface_get_stride(a);
  const int height = cairo_image_surface_get_height(a);
  const unsigned char* pa = cairo_image_surface_get_data(a);
  const unsigned char* pb = cairo_image_surface_get_data(b);
  int largest = 0;
  for (int i = 0; i < stride * height; ++i) {
    largest = std::max(largest, std::abs(pa[i] - pb[i]));
  }
  return largest;
}

int inked(cairo_surface_t* surface) {
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* p = cairo_image_surface_get_data(surface);
  int count = 0;
  for (int i = 3; i < stride * cairo_image_surface_get_height(surface); i += 4) {
    count += p[i] != 0;
  }
  return count;
}

// One set of rings drawn at one placement and then at others: each is the ring a stroke would
// draw there, so a change of size or place is never shown with rings made for the last one.
TEST(RippleRings, MatchesTheStrokedRingWhereverItIsDrawn) {
  RippleRings rings;
  const Placement placements[] = {{1.1, 0, 0, 1}, {0.9, 13.5, 7.25, 1}, {0.55, 3, 2, 2}, {1.1, 0, 0, 1}};
  for (const Placement& p : placements) {
    for (const double spread : {0.0, 45.0 / RippleRings::kSizes, 179.0 / RippleRings::kSizes}) {
      const double a = 66 + 52 * spread;
      cairo_surface_t* cached = drawAt(p, [&](cairo_t* cr) { rings.paint(cr, spread, 0.6); });
      cairo_surface_t* stroked = drawAt(p, [&](cairo_t* cr) {
        cairo_save(cr);
        cairo_translate(cr, 150, 232);
        cairo_scale(cr, a, 0.21 * a);
        cairo_arc(cr, 0, 0, 1, 0, 6.283185307179586);
        cairo_close_path(cr);
        cairo_restore(cr);
        cairo_set_line_width(cr, 1.6);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
        cairo_stroke(cr);
      });
      EXPECT_GT(inked(stroked), 100);
      EXPECT_LE(largestDifference(cached, stroked), 2) << "scale " << p.scale << " spread " << spread;
      cairo_surface_destroy(cached);
      cairo_surface_destroy(stroked);
    }
  }
}

TEST(RippleRings, NothingAtNoOpacity) {
  RippleRings rings;
  cairo_surface_t* surface = drawAt({1.1, 0, 0, 1}, [&](cairo_t* cr) { rings.paint(cr, 0.5, 0); });
  EXPECT_EQ(inked(surface), 0);
  cairo_surface_destroy(surface);
}

}  // namespace
}  // namespace tilvesen
