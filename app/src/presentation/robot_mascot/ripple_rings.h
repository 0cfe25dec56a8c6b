#pragma once

#include <cairo.h>

#include <array>

namespace tilvesen {

// The thin rings that spread under the platform, kept as coverage masks: Cairo rasterises a
// thin stroke around a wide ellipse slowly (a fifth of a frame for three of them), while a ring
// only ever takes one of a few hundred sizes. A ring is made the first time its size is drawn,
// for the transformation in use, and painted from then on through its mask.
class RippleRings {
 public:
  // One size for each 60 Hz frame of the ripple's one-second cycle.
  static constexpr int kSizes = 180;

  RippleRings() = default;
  RippleRings(const RippleRings&) = delete;
  RippleRings& operator=(const RippleRings&) = delete;
  ~RippleRings();

  // Paints the ring of the ripple at `spread` (0 <= spread < 1) in white at `opacity`: an
  // ellipse about (150, 232) in design units, 2a across and 0.42a high with a = 66 + 52 x spread,
  // stroked 1.6 units wide.
  void paint(cairo_t* cr, double spread, double opacity);

 private:
  struct Ring {
    cairo_surface_t* mask = nullptr;
    double x = 0;  // its top left corner in device units
    double y = 0;
  };
  void _clear();
  Ring _make(cairo_t* cr, int size) const;

  std::array<Ring, kSizes> _rings{};
  // The transformation and device scale the rings were made for.
  cairo_matrix_t _matrix{};
  double _scale = 0;
};

}  // namespace tilvesen
