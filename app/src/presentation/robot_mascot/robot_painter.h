#pragma once

#include <cairo.h>

#include <array>
#include <cstdint>

#include "src/presentation/robot_mascot/area_reduction.h"
#include "src/presentation/robot_mascot/blur_mask.h"
#include "src/presentation/robot_mascot/gradient_texture.h"
#include "src/presentation/robot_mascot/ripple_rings.h"
#include "src/presentation/robot_mascot/robot_motion.h"

namespace tilvesen {

// Draws one frame of the robot mascot with Cairo: a 300 x 260 unit design scaled to the width it
// is given, for a phase of its loop, with the service's logo in its chest when there is one.
// The shapes and gradients that never move are built once; what moves is built per frame.
class RobotPainter {
 public:
  static constexpr double kDesignWidth = 300;
  static constexpr double kDesignHeight = 260;

  RobotPainter();
  RobotPainter(const RobotPainter&) = delete;
  RobotPainter& operator=(const RobotPainter&) = delete;
  ~RobotPainter();

  // The logo, an image surface (the painter keeps its own reference), or null for none.
  void setLogo(cairo_surface_t* logo);
  bool hasLogo() const { return _logo != nullptr; }
  // The logo as it was last drawn: reduced to the device pixels it covers, with their device
  // scale; null before the first frame with a logo.
  cairo_surface_t* reducedLogo() const { return _reducedLogo.get(); }

  // Draws the frame for `phase` into a `width` x (width x 13/15) box at the origin of `cr`.
  void paint(cairo_t* cr, double width, double phase);

 private:
  void _paintBroadcastArcs(cairo_t* cr, const RobotMotion& m);
  void _paintSoundWaves(cairo_t* cr, double t);
  void _paintPlatform(cairo_t* cr, const RobotMotion& m);
  void _paintBeam(cairo_t* cr, double bob);
  void _paintRobot(cairo_t* cr, const RobotMotion& m);
  void _paintArm(cairo_t* cr, double pivotX, double pivotY, int side, double angle);
  void _paintShoulder(cairo_t* cr, double x, double y, int side);
  void _paintBody(cairo_t* cr, const RobotMotion& m);
  void _paintChestReactor(cairo_t* cr, const RobotMotion& m);
  void _paintLogo(cairo_t* cr);
  cairo_surface_t* _logoReducedTo(int width, int height, double scaleX, double scaleY);
  void _paintHead(cairo_t* cr, const RobotMotion& m);
  void _paintEar(cairo_t* cr, double x, double y, int side);
  void _paintFace(cairo_t* cr, const RobotMotion& m);
  static void _mouth(cairo_t* cr, double gaze);
  // Fills the shape that `shape` draws (within the box) with `source` through one coverage mask:
  // Cairo composites a shaped or turned fill with a gradient or an image one row at a time, at a
  // high cost per row. With `straight`, the source lies unturned about the design point `at`.
  template <typename Shape>
  void _fillMasked(cairo_t* cr, cairo_pattern_t* source, const double (&box)[4], Shape&& shape, bool straight = false,
                   double atX = 0, double atY = 0);

  CairoSurfacePtr _logo;
  // The logo reduced once for the size and device scale it is drawn at, not again every frame.
  CairoSurfacePtr _reducedLogo;
  BlurMask _blur;
  RippleRings _ripples;

  // Shapes that never change, in design units.
  cairo_path_t* _torso = nullptr;
  cairo_path_t* _head = nullptr;
  cairo_path_t* _bezel = nullptr;
  cairo_path_t* _screen = nullptr;
  cairo_path_t* _upperArm = nullptr;
  cairo_path_t* _neck = nullptr;
  // Gradients that never change, sampled from images made for the scale in use.
  double _scale = 1;
  GradientTexture _halo;
  std::array<GradientTexture, 2> _upperArmFill;  // side +1, side -1
  GradientTexture _handFill;
  GradientTexture _shoulderFill;
  GradientTexture _neckFill;
  GradientTexture _torsoFill;
  GradientTexture _rimFill;
  GradientTexture _headFill;
  GradientTexture _screenFill;
  std::array<GradientTexture, 2> _earShellFill;
  std::array<GradientTexture, 2> _earCapFill;
  GradientTexture _platformBaseFill;
  // Fixed drawings kept as images: clipped highlights and blurred glows whose shape never changes.
  GradientTexture _glint;
  GradientTexture _headShadow;
  GradientTexture _openEyeGlow;          // around (0, 0)
  GradientTexture _mouthGlow;            // at a gaze of 0
  std::array<GradientTexture, 3> _arcs;  // each ring's two arcs, opaque
  GradientTexture _shoulders;
  GradientTexture _platformRim;
  // The antenna's glow at evenly spaced values of its pulse, from 0 to 1.
  std::array<GradientTexture, 16> _antennaGlow;
  // The reactor's glow at evenly spaced values of its pulse, from 0 to 1.
  std::array<GradientTexture, 16> _reactorGlow;
};

}  // namespace tilvesen
