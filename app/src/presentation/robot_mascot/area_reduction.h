#pragma once

#include <cairo.h>

#include <memory>

namespace tilvesen {

struct CairoSurfaceRelease {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using CairoSurfacePtr = std::unique_ptr<cairo_surface_t, CairoSurfaceRelease>;

// A part of an image resampled in one step to a size in whole pixels. Where it is reduced, each
// new pixel is the average of the image's area it covers, partly covered pixels by their share,
// so that a line one pixel thin keeps its ink however far it is reduced (Cairo's own filters
// sample at most 16 pixels across, and skip the rest beyond that). Where it is enlarged, the
// pixels are blended linearly.
struct AreaReduction {
  // The rectangle (x, y, width, height) of `image`, in its pixels, as a new premultiplied ARGB32
  // image of `width` x `height` pixels; null when `image` is no image of 32 bits per pixel, the
  // rectangle lies outside it or a size is not positive.
  static CairoSurfacePtr reduce(cairo_surface_t* image, double x, double y, double sourceWidth, double sourceHeight,
                                int width, int height);
};

}  // namespace tilvesen
