#include "src/presentation/robot_mascot/gradient_texture.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tilvesen {
namespace {

// Beyond this many pixels on a side the gradient is drawn directly.
constexpr double kMaxEdge = 2048;

}  // namespace

GradientTexture::GradientTexture(cairo_pattern_t* gradient, double x0, double y0, double x1, double y1)
    : _gradient(gradient), _x0(x0), _y0(y0), _x1(x1), _y1(y1) {}

GradientTexture::GradientTexture(std::function<void(cairo_t*)> draw, double x0, double y0, double x1, double y1)
    : _draw(std::move(draw)), _x0(x0), _y0(y0), _x1(x1), _y1(y1) {}

GradientTexture::GradientTexture(GradientTexture&& other) noexcept { *this = std::move(other); }

GradientTexture& GradientTexture::operator=(GradientTexture&& other) noexcept {
  if (this != &other) {
    _release();
    _gradient = std::exchange(other._gradient, nullptr);
    _texture = std::exchange(other._texture, nullptr);
    _draw = std::move(other._draw);
    _smooth = other._smooth;
    _scale = std::exchange(other._scale, 0);
    _x0 = other._x0;
    _y0 = other._y0;
    _x1 = other._x1;
    _y1 = other._y1;
  }
  return *this;
}

GradientTexture::~GradientTexture() { _release(); }

void GradientTexture::_release() {
  if (_texture != nullptr) {
    cairo_pattern_destroy(_texture);
    _texture = nullptr;
  }
  if (_gradient != nullptr) {
    cairo_pattern_destroy(_gradient);
    _gradient = nullptr;
  }
}

cairo_pattern_t* GradientTexture::at(double scale) {
  if (_texture != nullptr && scale == _scale) {
    return _texture;
  }
  if (_texture != nullptr) {
    cairo_pattern_destroy(_texture);
    _texture = nullptr;
  }
  const double extent = std::max({_x1 - _x0, _y1 - _y0, 1.0});
  // A very large drawing keeps a coarser image rather than a huge one.
  const double effective = std::clamp(std::isfinite(scale) ? scale : 1.0, 1e-3, kMaxEdge / 2 / extent);
  // A margin all round: sampling at the box's edge, or of the box turned by a tenth of a radian,
  // stays inside the image, where Cairo samples fastest.
  const double margin = 1.0 / effective + 0.1 * std::hypot(_x1 - _x0, _y1 - _y0) / 2;
  const int width = static_cast<int>(std::ceil((_x1 - _x0 + 2 * margin) * effective));
  const int height = static_cast<int>(std::ceil((_y1 - _y0 + 2 * margin) * effective));
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(image);
  cairo_scale(cr, effective, effective);
  cairo_translate(cr, -(_x0 - margin), -(_y0 - margin));
  if (_gradient != nullptr) {
    cairo_set_source(cr, _gradient);
    cairo_paint(cr);
  } else if (_draw) {
    _draw(cr);
  }
  cairo_destroy(cr);
  _texture = cairo_pattern_create_for_surface(image);
  cairo_surface_destroy(image);
  cairo_matrix_t toImage;
  cairo_matrix_init_scale(&toImage, effective, effective);
  cairo_matrix_translate(&toImage, -(_x0 - margin), -(_y0 - margin));
  cairo_pattern_set_matrix(_texture, &toImage);
  cairo_pattern_set_extend(_texture, CAIRO_EXTEND_PAD);
  // Gradients and glows change slowly across a pixel: there the nearest sample is as good as a blend.
  cairo_pattern_set_filter(_texture, _smooth ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_FAST);
  _scale = scale;
  return _texture;
}

}  // namespace tilvesen
