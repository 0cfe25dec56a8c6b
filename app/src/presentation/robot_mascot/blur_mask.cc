/*
 * Blurs a shape by collecting its coverage in an alpha mask and painting through the result.
 * begin() sizes and clears a region of the mask and hands out a context; the caller draws, then
 * finish() blurs the region and paints a colour or pattern through it. Region, scale and blur
 * width pass between the two in members, so a shape must be finished on the same target before the
 * next one begins. The object owns the surface and context and replaces them when a shape needs
 * more room or another scale.
 */
#include "src/presentation/robot_mascot/blur_mask.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

namespace tilvesen {
namespace {

// Largest mask edge in pixels: far beyond any mascot, a guard against absurd transforms.
constexpr int kMaxEdge = 4096;

// One box pass along a line of `count` samples `step` apart: each output is the mean of the
// inputs from `left` before to `right` after it; outside the line counts as empty.
void boxPass(const uint8_t* in, uint8_t* out, int count, int step, int left, int right) {
  const int size = left + right + 1;
  int sum = 0;
  // Holds the window just before sample 0: the loop below adds the sample at i + right first, so
  // only 0 to right - 1 go in here.
  for (int i = 0; i < std::min(right, count); ++i) {
    sum += in[i * step];
  }
  for (int i = 0; i < count; ++i) {
    const int add = i + right;
    if (add < count) {
      sum += in[add * step];
    }
    const int drop = i - left - 1;
    if (drop >= 0) {
      // Reads an input whose output is already written, so in and out must not be the same buffer.
      sum -= in[drop * step];
    }
    // Half the size is added to round to nearest. The divisor stays the full size at the ends too:
    // with left and right 1, a lone 255 becomes 85, 85, 85.
    out[i * step] = static_cast<uint8_t>((sum + size / 2) / size);
  }
}

// The sizes of three box passes whose combined variance, the sum of (size^2 - 1) / 12, is closest
// to sigma squared. Even sizes come in pairs so that their half-pixel shifts cancel.
std::array<int, 3> boxSizes(double sigma) {
  const double target = sigma * sigma;
  // Three equal boxes of size n reach the target at n = sqrt(4 * target + 1); the 2 on top leaves
  // room for unequal sizes.
  const int largest = static_cast<int>(std::ceil(std::sqrt(4.0 * target + 1.0))) + 2;
  std::array<int, 3> best{1, 1, 1};
  double bestError = HUGE_VAL;
  for (int a = 1; a <= largest; ++a) {
    for (int b = a; b <= largest; ++b) {
      for (int c = b; c <= largest; ++c) {
        // For sigma 1, sizes 1, 2, 3 give 11 / 12 and come closest, but a single even box would
        // shift the result by half a pixel. The choice is 2, 2, 3 with 14 / 12.
        const int evens = (a % 2 == 0) + (b % 2 == 0) + (c % 2 == 0);
        if (evens % 2 != 0) {
          continue;
        }
        const double error = std::fabs((a * a + b * b + c * c - 3) / 12.0 - target);
        if (error < bestError) {
          bestError = error;
          best = {a, b, c};
        }
      }
    }
  }
  return best;
}

void threeBoxes(uint8_t* line, uint8_t* temp, int count, const std::array<int, 3>& sizes) {
  // An even box leans one way, the next even one the other.
  bool leanLeft = true;
  uint8_t* from = line;
  uint8_t* to = temp;
  for (int size : sizes) {
    int left = (size - 1) / 2;
    int right = left;
    if (size % 2 == 0) {
      // A box of size 4 reaches 2 back and 1 ahead, the next even one 1 back and 2 ahead.
      left = leanLeft ? size / 2 : size / 2 - 1;
      right = size - 1 - left;
      leanLeft = !leanLeft;
    }
    boxPass(from, to, count, 1, left, right);
    std::swap(from, to);
  }
  // Three passes leave the result in temp.
  std::memcpy(line, from, static_cast<size_t>(count));
}

}  // namespace

BlurMask::~BlurMask() {
  if (_context != nullptr) {
    cairo_destroy(_context);
  }
  if (_surface != nullptr) {
    cairo_surface_destroy(_surface);
  }
}

void BlurMask::blur(uint8_t* pixels, int width, int height, int stride, double sigma, std::vector<uint8_t>& scratch) {
  // Below half a pixel a blur would not change a pixel.
  if (!(sigma >= 0.5) || width <= 0 || height <= 0) {
    return;
  }
  const std::array<int, 3> sizes = boxSizes(sigma);
  // Two separate lines, each as long as the longer edge, serve rows and columns alike.
  scratch.resize(static_cast<size_t>(std::max(width, height)) * 2);
  uint8_t* line = scratch.data();
  uint8_t* temp = scratch.data() + std::max(width, height);
  for (int y = 0; y < height; ++y) {
    threeBoxes(pixels + static_cast<std::ptrdiff_t>(y) * stride, temp, width, sizes);
  }
  // Columns are copied out to a contiguous line and back, since threeBoxes() works on neighbouring
  // bytes.
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) {
      line[y] = pixels[static_cast<std::ptrdiff_t>(y) * stride + x];
    }
    threeBoxes(line, temp, height, sizes);
    for (int y = 0; y < height; ++y) {
      pixels[static_cast<std::ptrdiff_t>(y) * stride + x] = line[y];
    }
  }
}

// Keeps the surface while it is large enough and the scale is unchanged. Capacity only grows, each
// edge on its own: 100 x 50 asked for 60 x 80 becomes 100 x 80. A replacement ends the context
// that begin() returned earlier.
void BlurMask::_ensure(int width, int height, double scale) {
  if (_surface != nullptr && width <= _capacityWidth && height <= _capacityHeight && scale == _scale) {
    return;
  }
  if (_context != nullptr) {
    cairo_destroy(_context);
  }
  if (_surface != nullptr) {
    cairo_surface_destroy(_surface);
  }
  _capacityWidth = std::max(width, _capacityWidth);
  _capacityHeight = std::max(height, _capacityHeight);
  _scale = scale;
  _surface = cairo_image_surface_create(CAIRO_FORMAT_A8, _capacityWidth, _capacityHeight);
  cairo_surface_set_device_scale(_surface, scale, scale);
  _context = cairo_create(_surface);
}

cairo_t* BlurMask::begin(cairo_t* target, double sigma, double x0, double y0, double x1, double y1) {
  cairo_matrix_t ctm;
  cairo_get_matrix(target, &ctm);
  double scale = 1.0;
  double unused = 1.0;
  cairo_surface_get_device_scale(cairo_get_target(target), &scale, &unused);
  // The blur follows the drawing's scale, whatever the rotation.
  const double userToDevice = std::sqrt(std::fabs(ctm.xx * ctm.yy - ctm.xy * ctm.yx));
  _sigmaPixels = sigma * userToDevice * scale;
  // Room for the blur to fade out, in device units. Sigma 4 drawn at half size on a device scale
  // of 2 gives a pad of 6, or 12 pixels, and a blur of 4 pixels.
  const double pad = 3.0 * sigma * userToDevice;
  double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
  // Under a rotation any corner may be the outermost, so all four are mapped.
  const double corners[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
  for (const auto& corner : corners) {
    double x = corner[0];
    double y = corner[1];
    cairo_user_to_device(target, &x, &y);
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
  }
  // Starting on a whole pixel lines the mask up with the target's pixels: 10.3 at scale 2 becomes
  // pixel 20 and origin 10.
  const double left = std::floor((minX - pad) * scale);
  const double top = std::floor((minY - pad) * scale);
  _width = std::clamp(static_cast<int>(std::ceil((maxX + pad) * scale) - left), 1, kMaxEdge);
  _height = std::clamp(static_cast<int>(std::ceil((maxY + pad) * scale) - top), 1, kMaxEdge);
  _originX = left / scale;
  _originY = top / scale;
  _ensure(_width, _height, scale);

  cairo_surface_flush(_surface);
  uint8_t* data = cairo_image_surface_get_data(_surface);
  const int stride = cairo_image_surface_get_stride(_surface);
  // The surface still holds earlier shapes; clearing just the region in use is enough, as finish()
  // clips to it.
  for (int y = 0; y < _height; ++y) {
    std::memset(data + static_cast<std::ptrdiff_t>(y) * stride, 0, static_cast<size_t>(_width));
  }
  cairo_surface_mark_dirty(_surface);

  cairo_matrix_t shift;
  cairo_matrix_init_translate(&shift, -_originX, -_originY);
  cairo_matrix_t local;
  // The target's transformation applies first, then the shift that brings the region's corner to
  // the mask's origin.
  cairo_matrix_multiply(&local, &ctm, &shift);
  // The context is reused, so the path, clip, matrix, source and operator left by the last shape
  // are set afresh.
  cairo_new_path(_context);
  cairo_reset_clip(_context);
  cairo_set_matrix(_context, &local);
  cairo_set_source_rgba(_context, 0, 0, 0, 1);
  cairo_set_operator(_context, CAIRO_OPERATOR_OVER);
  return _context;
}

void BlurMask::finish(cairo_t* target, cairo_pattern_t* source) {
  cairo_surface_flush(_surface);
  blur(cairo_image_surface_get_data(_surface), _width, _height, cairo_image_surface_get_stride(_surface), _sigmaPixels,
       _scratch);
  cairo_surface_mark_dirty(_surface);
  cairo_save(target);
  // Set while the target's own user space is in force, the source keeps to it.
  cairo_set_source(target, source);
  cairo_identity_matrix(target);
  cairo_new_path(target);
  // The mask may be larger than this region and hold remains of earlier shapes beyond it, which
  // the clip keeps off the target.
  cairo_rectangle(target, _originX, _originY, _width / _scale, _height / _scale);
  cairo_clip(target);
  cairo_mask_surface(target, _surface, _originX, _originY);
  cairo_restore(target);
}

void BlurMask::finish(cairo_t* target, uint32_t rgb, double opacity) {
  cairo_surface_flush(_surface);
  blur(cairo_image_surface_get_data(_surface), _width, _height, cairo_image_surface_get_stride(_surface), _sigmaPixels,
       _scratch);
  cairo_surface_mark_dirty(_surface);
  cairo_save(target);
  cairo_identity_matrix(target);
  // The top byte of rgb is ignored; transparency comes from opacity alone, multiplied by the
  // blurred coverage.
  cairo_set_source_rgba(target, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0,
                        opacity);
  cairo_rectangle(target, _originX, _originY, _width / _scale, _height / _scale);
  cairo_clip(target);
  cairo_mask_surface(target, _surface, _originX, _originY);
  cairo_restore(target);
}

}  // namespace tilvesen
