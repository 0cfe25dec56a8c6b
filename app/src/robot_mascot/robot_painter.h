#pragma once

#include <cairo.h>

#include <array>
#include <cstdint>

#include "src/robot_mascot/blur_mask.h"
#include "src/robot_mascot/robot_motion.h"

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
  void _paintHead(cairo_t* cr, const RobotMotion& m);
  void _paintEar(cairo_t* cr, double x, double y, int side);
  void _paintFace(cairo_t* cr, const RobotMotion& m);

  cairo_surface_t* _logo = nullptr;
  // The logo already reduced to its size on screen, for the scale it was made at.
  cairo_surface_t* _scaledLogo = nullptr;
  double _scaledLogoFor = 0;
  BlurMask _blur;

  // Shapes that never change, in design units.
  cairo_path_t* _torso = nullptr;
  cairo_path_t* _head = nullptr;
  cairo_path_t* _bezel = nullptr;
  cairo_path_t* _screen = nullptr;
  cairo_path_t* _upperArm = nullptr;
  cairo_path_t* _neck = nullptr;
  // Gradients that never change.
  cairo_pattern_t* _halo = nullptr;
  std::array<cairo_pattern_t*, 2> _upperArmFill{};  // side +1, side -1
  cairo_pattern_t* _handFill = nullptr;
  cairo_pattern_t* _shoulderFill = nullptr;
  cairo_pattern_t* _neckFill = nullptr;
  cairo_pattern_t* _torsoFill = nullptr;
  cairo_pattern_t* _rimFill = nullptr;
  cairo_pattern_t* _headFill = nullptr;
  cairo_pattern_t* _screenFill = nullptr;
  std::array<cairo_pattern_t*, 2> _earShellFill{};
  std::array<cairo_pattern_t*, 2> _earCapFill{};
  cairo_pattern_t* _platformBaseFill = nullptr;
};

}  // namespace tilvesen
