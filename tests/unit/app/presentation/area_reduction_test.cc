#include "src/presentation/robot_mascot/area_reduction.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace tilvesen {
namespace {

uint32_t pixelAt(cairo_surface_t* image, int x, int y) {
  uint32_t value = 0;
  std::memcpy(&value, cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image) + x * 4, 4);
  return value;
}

// `width` x `height` opaque white with black columns `line` pixels wide at x = `at`.
CairoSurfacePtr columns(int width, int height, int at, int line) {
  CairoSurfacePtr image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  cairo_t* cr = cairo_create(image.get());
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_rectangle(cr, at, 0, line, height);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(image.get());
  return image;
}

// A line one pixel wide, reduced 40 times, leaves a fortieth of its ink in the pixel over it:
// more than Cairo's own filters reach, which sample at most 16 pixels across.
TEST(AreaReduction, KeepsTheInkOfAThinLineFarReduced) {
  for (int at : {0, 17, 39, 60, 119}) {
    const CairoSurfacePtr image = columns(120, 40, at, 1);
    const CairoSurfacePtr reduced = AreaReduction::reduce(image.get(), 0, 0, 120, 40, 3, 1);
    ASSERT_NE(reduced, nullptr);
    for (int x = 0; x < 3; ++x) {
      const uint32_t expected = x == at / 40 ? 0xFFF9F9F9u : 0xFFFFFFFFu;  // 255 - 255 / 40, rounded
      EXPECT_EQ(pixelAt(reduced.get(), x, 0), expected) << "line at " << at << ", pixel " << x;
    }
  }
}

// A pixel partly covered by the rectangle counts by its share.
TEST(AreaReduction, WeighsPartlyCoveredPixelsByTheirShare) {
  const CairoSurfacePtr image = columns(10, 2, 2, 1);
  // Pixels 1.5 to 3.5: half of pixel 1 (white), all of pixel 2 (black), half of pixel 3 (white).
  const CairoSurfacePtr reduced = AreaReduction::reduce(image.get(), 1.5, 0, 2, 2, 1, 1);
  ASSERT_NE(reduced, nullptr);
  EXPECT_EQ(pixelAt(reduced.get(), 0, 0), 0xFF808080u);
}

// Premultiplied pixels average as they are: half a transparent, half an opaque red pixel.
TEST(AreaReduction, AveragesPremultipliedAlpha) {
  CairoSurfacePtr image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 1));
  cairo_t* cr = cairo_create(image.get());
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_rectangle(cr, 1, 0, 1, 1);
  cairo_fill(cr);
  cairo_destroy(cr);
  const CairoSurfacePtr reduced = AreaReduction::reduce(image.get(), 0, 0, 2, 1, 1, 1);
  ASSERT_NE(reduced, nullptr);
  EXPECT_EQ(pixelAt(reduced.get(), 0, 0), 0x80800000u);
}

// Enlarged, the pixels blend linearly between their centres and keep the edge ones beyond.
TEST(AreaReduction, EnlargesByBlending) {
  const CairoSurfacePtr image = columns(2, 1, 1, 1);  // white, black
  const CairoSurfacePtr enlarged = AreaReduction::reduce(image.get(), 0, 0, 2, 1, 4, 1);
  ASSERT_NE(enlarged, nullptr);
  const uint32_t expected[] = {0xFFFFFFFFu, 0xFFBFBFBFu, 0xFF404040u, 0xFF000000u};
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(pixelAt(enlarged.get(), x, 0), expected[x]) << x;
  }
}

TEST(AreaReduction, RefusesWhatItCannotReduce) {
  const CairoSurfacePtr image = columns(10, 10, 2, 1);
  CairoSurfacePtr mask(cairo_image_surface_create(CAIRO_FORMAT_A8, 10, 10));
  EXPECT_EQ(AreaReduction::reduce(nullptr, 0, 0, 10, 10, 2, 2), nullptr);
  EXPECT_EQ(AreaReduction::reduce(mask.get(), 0, 0, 10, 10, 2, 2), nullptr);
  EXPECT_EQ(AreaReduction::reduce(image.get(), 0, 0, 10, 10, 0, 2), nullptr);
  EXPECT_EQ(AreaReduction::reduce(image.get(), 0, 0, 0, 10, 2, 2), nullptr);
  EXPECT_EQ(AreaReduction::reduce(image.get(), 10, 0, 5, 10, 2, 2), nullptr);
  EXPECT_EQ(AreaReduction::reduce(image.get(), -6, 0, 5, 10, 2, 2), nullptr);
}

}  // namespace
}  // namespace tilvesen
