/*
 * Resamples a rectangle of a Cairo image one axis at a time. reduce() checks its input, lets
 * axisTaps() work out which image pixels each new column and row takes and with what weight, then
 * sums across into a float buffer and from there down into a new surface. Nothing is kept between
 * calls, and the caller owns the surface returned.
 */
#include "src/presentation/robot_mascot/area_reduction.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tilvesen {
namespace {

// What one new pixel takes from a run of the image's pixels along one axis.
struct Taps {
  int first = 0;
  // weights[k] belongs to image pixel first + k. Together they add up to 1 apart from rounding, so
  // a flat colour keeps its value.
  std::vector<float> weights;
};

// For each of `count` new pixels over [start, start + length) of an axis `size` pixels long.
std::vector<Taps> axisTaps(double start, double length, int count, int size) {
  const double step = length / count;
  // The usable pixels are [low, high), the rectangle cut to the image. High stays above low, so
  // there is at least one pixel to take from.
  const int low = std::clamp(static_cast<int>(std::floor(start)), 0, size - 1);
  const int high = std::clamp(static_cast<int>(std::ceil(start + length)), low + 1, size);
  std::vector<Taps> taps(count);
  for (int j = 0; j < count; ++j) {
    Taps& tap = taps[j];
    std::vector<std::pair<int, double>> shares;
    if (step >= 1) {
      // The image's area under the new pixel.
      const double from = start + j * step;
      const double to = from + step;
      for (int i = std::max(low, static_cast<int>(std::floor(from))); i < std::min(high, static_cast<int>(std::ceil(to)));
           ++i) {
        // With start 0, length 5 and count 2 the step is 2.5: the first new pixel spans 0 to 2.5,
        // its shares are 1, 1 and 0.5, and the weights become 0.4, 0.4 and 0.2.
        const double share = std::min(to, i + 1.0) - std::max(from, static_cast<double>(i));
        if (share > 0) {
          shares.emplace_back(i, share);
        }
      }
    } else {
      // The two pixels whose centres lie either side of the new pixel's centre.
      const double centre = start + (j + 0.5) * step - 0.5;
      // Enlarging 2 pixels to 4 from start 0 puts new pixel 1 at centre 0.25, so pixel 0 gives
      // 0.75 and pixel 1 gives 0.25.
      const int left = static_cast<int>(std::floor(centre));
      const double t = centre - left;
      // The clamp keeps pixels beside the rectangle from bleeding in. At an edge both shares may
      // name the same pixel, which is why weights are added up below.
      shares.emplace_back(std::clamp(left, low, high - 1), 1 - t);
      shares.emplace_back(std::clamp(left + 1, low, high - 1), t);
    }
    if (shares.empty()) {
      // A new pixel wholly outside the usable range overlaps nothing and repeats the nearest edge
      // pixel; this also keeps total above 0.
      shares.emplace_back(std::clamp(static_cast<int>(std::floor(start + (j + 0.5) * step)), low, high - 1), 1.0);
    }
    // Dividing by the shares found, not by the step, keeps a new pixel that hangs over the image's
    // edge from fading.
    double total = 0;
    int first = shares.front().first;
    int last = first;
    for (const auto& [i, share] : shares) {
      total += share;
      first = std::min(first, i);
      last = std::max(last, i);
    }
    tap.first = first;
    tap.weights.assign(static_cast<size_t>(last - first + 1), 0.0F);
    for (const auto& [i, share] : shares) {
      tap.weights[static_cast<size_t>(i - first)] += static_cast<float>(share / total);
    }
  }
  return taps;
}

}  // namespace

CairoSurfacePtr AreaReduction::reduce(cairo_surface_t* image, double x, double y, double sourceWidth,
                                      double sourceHeight, int width, int height) {
  if (image == nullptr || cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_surface_status(image) != CAIRO_STATUS_SUCCESS || width <= 0 || height <= 0 ||
      !(sourceWidth > 0) || !(sourceHeight > 0) || !std::isfinite(x + y + sourceWidth + sourceHeight)) {
    return nullptr;
  }
  const cairo_format_t format = cairo_image_surface_get_format(image);
  const int imageWidth = cairo_image_surface_get_width(image);
  const int imageHeight = cairo_image_surface_get_height(image);
  if ((format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) || imageWidth <= 0 || imageHeight <= 0 ||
      x >= imageWidth || y >= imageHeight || x + sourceWidth <= 0 || y + sourceHeight <= 0) {
    return nullptr;
  }
  CairoSurfacePtr reduced(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  if (cairo_surface_status(reduced.get()) != CAIRO_STATUS_SUCCESS) {
    return nullptr;
  }
  cairo_surface_flush(image);
  const unsigned char* in = cairo_image_surface_get_data(image);
  const int inStride = cairo_image_surface_get_stride(image);
  // Cairo leaves the top byte of an RGB24 pixel undefined, so alpha is set to 255 as each pixel is
  // read.
  const bool opaque = format == CAIRO_FORMAT_RGB24;
  const std::vector<Taps> columns = axisTaps(x, sourceWidth, width, imageWidth);
  const std::vector<Taps> rows = axisTaps(y, sourceHeight, height, imageHeight);
  int firstRow = imageHeight;
  int endRow = 0;
  // Rows that no new pixel draws on are left out of the first pass and its buffer.
  for (const Taps& tap : rows) {
    firstRow = std::min(firstRow, tap.first);
    endRow = std::max(endRow, tap.first + static_cast<int>(tap.weights.size()));
  }

  // Across first, for the rows that are needed; premultiplied channels average as they are.
  std::vector<std::array<float, 4>> across(static_cast<size_t>(endRow - firstRow) * width);
  for (int row = firstRow; row < endRow; ++row) {
    const unsigned char* line = in + static_cast<ptrdiff_t>(row) * inStride;
    for (int j = 0; j < width; ++j) {
      std::array<float, 4> sum{};
      const Taps& tap = columns[j];
      for (size_t k = 0; k < tap.weights.size(); ++k) {
        uint32_t pixel = 0;
        std::memcpy(&pixel, line + static_cast<ptrdiff_t>(tap.first + static_cast<int>(k)) * 4, 4);
        if (opaque) {
          pixel |= 0xFF000000u;
        }
        const float w = tap.weights[k];
        for (int c = 0; c < 4; ++c) {
          sum[c] += w * static_cast<float>((pixel >> (8 * c)) & 0xFFu);
        }
      }
      // Kept as floats, so that values are rounded to bytes once, after the second pass.
      across[static_cast<size_t>(row - firstRow) * width + j] = sum;
    }
  }
  // Then down.
  unsigned char* out = cairo_image_surface_get_data(reduced.get());
  const int outStride = cairo_image_surface_get_stride(reduced.get());
  for (int i = 0; i < height; ++i) {
    const Taps& tap = rows[i];
    for (int j = 0; j < width; ++j) {
      std::array<float, 4> sum{};
      for (size_t k = 0; k < tap.weights.size(); ++k) {
        const auto& value = across[static_cast<size_t>(tap.first - firstRow + static_cast<int>(k)) * width + j];
        for (int c = 0; c < 4; ++c) {
          sum[c] += tap.weights[k] * value[c];
        }
      }
      // A colour never above its alpha, whatever the rounding.
      const long alpha = std::clamp(std::lround(sum[3]), 0L, 255L);
      uint32_t pixel = static_cast<uint32_t>(alpha) << 24;
      for (int c = 0; c < 3; ++c) {
        pixel |= static_cast<uint32_t>(std::clamp(std::lround(sum[c]), 0L, alpha)) << (8 * c);
      }
      std::memcpy(out + static_cast<ptrdiff_t>(i) * outStride + static_cast<ptrdiff_t>(j) * 4, &pixel, 4);
    }
  }
  // Cairo must be told that the pixels were written behind its back.
  cairo_surface_mark_dirty(reduced.get());
  return reduced;
}

}  // namespace tilvesen
