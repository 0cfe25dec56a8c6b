/*
 * Paints an animated robot with cairo in fixed design units, scaled to the requested width. The
 * constructor records the unchanging outlines and gradients once; paint() derives the pose from
 * the phase through RobotMotion and draws back to front: halo, arcs, sound bars, platform, beam,
 * robot. Gradients whose colours or positions change are built per frame and released by
 * FramePattern. Glows go through the shared _blur, where each begin() is followed by drawing the
 * mask and then finish(). The logo is reduced once per size and kept until the logo or the scale
 * changes.
 */
#include "src/robot_mascot/robot_painter.h"

#include <algorithm>
#include <cmath>

namespace tilvesen {
namespace {

constexpr double kPi = 3.14159265358979323846;
// The control-point distance that makes a cubic Bezier a quarter ellipse.
constexpr double kQuarter = 0.5522847498307936;

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kPearl1 = 0xF0F2FA;
constexpr uint32_t kPearl2 = 0xC3C8E4;

double red(uint32_t rgb) { return ((rgb >> 16) & 0xFF) / 255.0; }
double green(uint32_t rgb) { return ((rgb >> 8) & 0xFF) / 255.0; }
double blue(uint32_t rgb) { return (rgb & 0xFF) / 255.0; }

void setColor(cairo_t* cr, uint32_t rgb, double opacity = 1.0) {
  cairo_set_source_rgba(cr, red(rgb), green(rgb), blue(rgb), opacity);
}

void addStop(cairo_pattern_t* pattern, double offset, uint32_t rgb, double opacity = 1.0) {
  cairo_pattern_add_color_stop_rgba(pattern, offset, red(rgb), green(rgb), blue(rgb), opacity);
}

// The caller owns the returned pattern. Padding continues the end colours beyond both points, so a
// shape larger than the gradient has no bare area.
cairo_pattern_t* linear(double x0, double y0, double x1, double y1) {
  cairo_pattern_t* pattern = cairo_pattern_create_linear(x0, y0, x1, y1);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  return pattern;
}

// Both circles share a centre and the inner radius is 0, so offset 0 is the centre and offset 1
// the edge.
cairo_pattern_t* radial(double cx, double cy, double radius) {
  cairo_pattern_t* pattern = cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  return pattern;
}

cairo_pattern_t* pearl(double cx, double cy, double radius, double middle) {
  cairo_pattern_t* pattern = radial(cx, cy, radius);
  addStop(pattern, 0, kWhite);
  addStop(pattern, middle, kPearl1);
  addStop(pattern, 1, kPearl2);
  return pattern;
}

// Takes full diameters, not radii: centre (0, 37) with 18 by 16 covers x -9 to 9 and y 29 to 45.
// The scale is undone before anything is stroked, so an outline keeps an even width; the path
// itself keeps its shape. The new sub-path prevents a line from the previous point.
void oval(cairo_t* cr, double cx, double cy, double width, double height) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, width / 2, height / 2);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_close_path(cr);
  cairo_restore(cr);
}

void circle(cairo_t* cr, double cx, double cy, double radius) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, radius, 0, 2 * kPi);
  cairo_close_path(cr);
}

// A rectangle whose top corners have the radii (tx, ty) and bottom corners (bx, by). Radii that
// do not fit are scaled down together, as a rounded rectangle does.
void roundedRect(cairo_t* cr, double x0, double y0, double x1, double y1, double tx, double ty, double bx,
                 double by) {
  const double width = x1 - x0;
  const double height = y1 - y0;
  // One factor for all radii keeps the corner shapes in proportion. A box 20 by 40 with radius 15
  // needs 30 across, so the factor is 20/30 and the radius becomes 10.
  double scale = 1.0;
  if (tx > 0 && 2 * tx > width) scale = std::min(scale, width / (2 * tx));
  if (bx > 0 && 2 * bx > width) scale = std::min(scale, width / (2 * bx));
  if (ty + by > height && ty + by > 0) scale = std::min(scale, height / (ty + by));
  tx *= scale;
  ty *= scale;
  bx *= scale;
  by *= scale;
  // Each curve's control points lie this fraction of the radius from the arc's ends towards the
  // corner. The outline runs clockwise from the top left.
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

void roundedRect(cairo_t* cr, double x0, double y0, double x1, double y1, double r) {
  roundedRect(cr, x0, y0, x1, y1, r, r, r, r);
}

// Filling also clears the path, so the next shape can start right after it. The caller keeps its
// own reference to the pattern.
void fillPattern(cairo_t* cr, cairo_pattern_t* pattern) {
  cairo_set_source(cr, pattern);
  cairo_fill(cr);
}

// Starts empty, or leftover segments would be filled too. Recorded paths are in user coordinates,
// so they follow whatever move, turn or scale is active.
void fillPath(cairo_t* cr, const cairo_path_t* path, cairo_pattern_t* pattern) {
  cairo_new_path(cr);
  cairo_append_path(cr, path);
  fillPattern(cr, pattern);
}

// A pattern built for one frame, released at the end of its scope.
class FramePattern {
 public:
  // Takes over the caller's reference. Copying is deleted because two owners would release it
  // twice.
  explicit FramePattern(cairo_pattern_t* pattern) : _pattern(pattern) {}
  FramePattern(const FramePattern&) = delete;
  FramePattern& operator=(const FramePattern&) = delete;
  ~FramePattern() { cairo_pattern_destroy(_pattern); }
  cairo_pattern_t* get() const { return _pattern; }

 private:
  cairo_pattern_t* _pattern;
};

// Mixes each colour byte on its own. `amount` must lie between 0 and 1, or a channel could spill
// into its neighbour. From 0x7A towards 0xFF at 0.3 gives 122 + 133 * 0.3 = 161.9, rounded to 162.
uint32_t lerpColor(uint32_t from, uint32_t to, double amount) {
  uint32_t result = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const double a = (from >> shift) & 0xFF;
    const double b = (to >> shift) & 0xFF;
    result |= static_cast<uint32_t>(std::lround(a + (b - a) * amount)) << shift;
  }
  return result;
}

}  // namespace

RobotPainter::RobotPainter() {
  // The fixed shapes are recorded once on a scratch context, in design units.
  cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(scratch);
  // Returns a copy of the path that the painter owns and frees in its destructor. Nothing is
  // painted, so a single pixel of surface is enough.
  auto record = [cr](auto&& draw) {
    cairo_new_path(cr);
    draw();
    return cairo_copy_path(cr);
  };
  // Symmetric about x = 150, the robot's centre line, and reaching from y 114 to 196.
  _torso = record([cr] {
    cairo_move_to(cr, 150, 114);
    cairo_curve_to(cr, 173, 114, 185, 126, 185, 149);
    cairo_curve_to(cr, 185, 175, 170, 196, 150, 196);
    cairo_curve_to(cr, 130, 196, 115, 175, 115, 149);
    cairo_curve_to(cr, 115, 126, 127, 114, 150, 114);
    cairo_close_path(cr);
  });
  _head = record([cr] { roundedRect(cr, 94, 24, 206, 114, 54, 50, 46, 36); });
  _bezel = record([cr] { roundedRect(cr, 103, 40, 197, 106, 44, 32, 40, 30); });
  _screen = record([cr] { roundedRect(cr, 105, 42, 195, 104, 42, 30, 38, 28); });
  // Drawn around the shoulder joint at (0, 0) and hanging down from it, so _paintArm() can place
  // and turn it with the context alone. Radius 7 on a width of 14 makes round ends.
  _upperArm = record([cr] { roundedRect(cr, -7, -2, 7, 34, 7); });
  _neck = record([cr] { roundedRect(cr, 135, 108, 165, 118, 5); });
  cairo_destroy(cr);
  cairo_surface_destroy(scratch);

  // Fades to nothing at radius 130, the radius of the circle that paint() fills, so the halo shows
  // no edge.
  _halo = radial(150, 120, 130);
  addStop(_halo, 0, kWhite, 0.25);
  addStop(_halo, 1, kWhite, 0.0);
  for (int i = 0; i < 2; ++i) {
    // Index 0 belongs to side +1 and index 1 to side -1, the same rule the arm and ear painters
    // use for lookup. The sign swaps the gradient's ends, so the two arms are shaded as mirror
    // images.
    const int side = i == 0 ? 1 : -1;
    _upperArmFill[i] = linear(-7.0 * side, 0, 7.0 * side, 0);
    addStop(_upperArmFill[i], 0, 0xC3C8E4);
    addStop(_upperArmFill[i], 1, kWhite);
  }
  // In the arm's own coordinates, up and left of the hand's centre at (0, 37), so the highlight
  // turns with the arm.
  _handFill = pearl(-2, 33, 11, 0.5);
  _shoulderFill = linear(0, -6.5, 0, 6.5);
  addStop(_shoulderFill, 0, 0x8CC4F2);
  addStop(_shoulderFill, 1, 0x5C9BE0);
  _neckFill = linear(135, 113, 165, 113);
  addStop(_neckFill, 0, 0x7FB8E8);
  addStop(_neckFill, 0.5, 0xD7F1FF);
  addStop(_neckFill, 1, 0x7FB8E8);
  _torsoFill = pearl(140, 132, 60, 0.45);
  _rimFill = linear(150, 120, 150, 158);
  addStop(_rimFill, 0, 0xE4E9F7);
  addStop(_rimFill, 1, 0xA9B4D8);
  _headFill = pearl(128, 40, 104, 0.4);
  _screenFill = linear(150, 42, 150, 104);
  addStop(_screenFill, 0, 0x1B3A5E);
  addStop(_screenFill, 1, 0x07182E);
  // Ear shells run from their top to their bottom edge: y 51 to 89 on both sides.
  _earShellFill[0] = linear(0, 51, 0, 89);
  addStop(_earShellFill[0], 0, 0x7CC4F4);
  addStop(_earShellFill[0], 0.5, 0xB79CEB);
  addStop(_earShellFill[0], 1, 0xF4A3CB);
  _earShellFill[1] = linear(0, 51, 0, 89);
  addStop(_earShellFill[1], 0, 0x6FA8EC);
  addStop(_earShellFill[1], 0.5, 0xA9A2EE);
  addStop(_earShellFill[1], 1, 0xF0A9D0);
  // Each cap's light comes from above and outside its centre, (92, 70) and (208, 70).
  _earCapFill[0] = pearl(92 - 3, 70 - 6, 18, 0.5);
  _earCapFill[1] = pearl(208 + 3, 70 - 6, 18, 0.5);
  // Runs across the platform's full width, so its lower oval and its side wall get matching shades
  // where they meet.
  _platformBaseFill = linear(88, 0, 212, 0);
  addStop(_platformBaseFill, 0, 0x9EA4CF);
  addStop(_platformBaseFill, 0.45, 0xE6E8F6);
  addStop(_platformBaseFill, 1, 0x9EA4CF);
}

RobotPainter::~RobotPainter() {
  for (cairo_path_t* path : {_torso, _head, _bezel, _screen, _upperArm, _neck}) {
    cairo_path_destroy(path);
  }
  for (cairo_pattern_t* pattern :
       {_halo, _upperArmFill[0], _upperArmFill[1], _handFill, _shoulderFill, _neckFill, _torsoFill, _rimFill,
        _headFill, _screenFill, _earShellFill[0], _earShellFill[1], _earCapFill[0], _earCapFill[1],
        _platformBaseFill}) {
    cairo_pattern_destroy(pattern);
  }
  // Releases the logo and its reduced copy. A reduced copy exists just while a logo is set, so the
  // early return for a null logo leaves nothing behind.
  setLogo(nullptr);
}

// Keeps a reference of its own, so the caller may release the surface afterwards. Passing the same
// surface again changes nothing and keeps the reduced copy; another one, or null, discards that
// copy because it shows the old image.
void RobotPainter::setLogo(cairo_surface_t* logo) {
  if (logo == _logo) {
    return;
  }
  if (_logo != nullptr) {
    cairo_surface_destroy(_logo);
  }
  if (_scaledLogo != nullptr) {
    cairo_surface_destroy(_scaledLogo);
    _scaledLogo = nullptr;
  }
  _logo = logo != nullptr ? cairo_surface_reference(logo) : nullptr;
}

void RobotPainter::paint(cairo_t* cr, double width, double phase) {
  // Written as a negation so that NaN is refused as well as zero and negative widths.
  if (!(width > 0) || !std::isfinite(width)) {
    return;
  }
  // Wraps the phase into one cycle: 2.25 gives 0.25 and -0.25 gives 0.75. An infinite or NaN phase
  // shows the start of the cycle.
  const double t = std::isfinite(phase) ? phase - std::floor(phase) : 0.0;
  const RobotMotion m = RobotMotion::at(t);
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  // Both axes use the width's factor, so proportions hold and the height follows. All drawing
  // below is in design units.
  cairo_scale(cr, width / kDesignWidth, width / kDesignWidth);

  cairo_new_path(cr);
  circle(cr, 150, 120, 130);
  fillPattern(cr, _halo);
  _paintBroadcastArcs(cr, m);
  _paintSoundWaves(cr, t);
  _paintPlatform(cr, m);
  // Outside the moved block below, since the beam's foot stays on the platform while its top
  // follows the robot.
  _paintBeam(cr, m.bob);
  cairo_save(cr);
  // From here the whole robot shifts by `bob`; platform and waves stay in place.
  cairo_translate(cr, 0, m.bob);
  _paintRobot(cr, m);
  cairo_restore(cr);

  cairo_restore(cr);
}

void RobotPainter::_paintBroadcastArcs(cairo_t* cr, const RobotMotion& m) {
  cairo_set_line_width(cr, 4);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 3; ++i) {
    // A pulse of 0 still leaves an opacity of 0.9 * 0.35 = 0.315, so the arcs dim without
    // vanishing; a pulse of 1 gives 0.9.
    setColor(cr, kWhite, 0.9 * (0.35 + 0.65 * m.arcPulse[i]));
    const double radius = 46 + 10 * i;
    cairo_new_path(cr);
    // The left arc spans the angles 3.55 to 4.5. Mirroring turns an angle a into 3 * pi - a, so
    // the right one starts at 3 * pi - 4.5. The sub-path between them keeps cairo from joining the
    // two with a line.
    cairo_arc(cr, 108, 70, radius, 3.55, 3.55 + 0.95);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 192, 70, radius, 3 * kPi - 4.5, 3 * kPi - 4.5 + 0.95);
    cairo_stroke(cr);
  }
}

void RobotPainter::_paintSoundWaves(cairo_t* cr, double t) {
  cairo_set_line_width(cr, 3.6);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  auto bars = [cr, t](std::initializer_list<double> heights, double x, int direction, int dots, uint32_t dotColor) {
    int i = 0;
    for (double height : heights) {
      // Gives the bars the steps 0, 3, 1, 4, 2 and so on, so neighbours move at different speeds.
      // Speeds k + 4 are whole numbers, so each bar is back at its start when t wraps from 1 to 0;
      // a fractional speed would jump there.
      const int k = (3 * i) % 5;
      const double offset = direction > 0 ? 0.21 : 0.0;
      const double s = std::sin(2 * kPi * ((k + 4) * t + 0.37 * i + offset));
      // The length swings between 45% and 100% of `height`: a 96 bar reaches from 21.6 to 48 units
      // either side of y = 150.
      const double half = height * (0.45 + 0.55 * (0.5 + 0.5 * s)) / 2;
      setColor(cr, kWhite, 0.95 - 0.04 * i);
      cairo_new_path(cr);
      cairo_move_to(cr, x, 150 - half);
      cairo_line_to(cr, x, 150 + half);
      cairo_stroke(cr);
      x += 7 * direction;
      ++i;
    }
    // The dots continue at the x where the bars stopped. On the left, nine bars of 7 units lead
    // from 104 to 41, and four dots follow at 41, 34, 27 and 20.
    for (int j = 0; j < dots; ++j) {
      setColor(cr, dotColor, 0.55 + 0.45 * (0.5 + 0.5 * std::sin(2 * kPi * (3 * t - 0.12 * j))));
      cairo_new_path(cr);
      cairo_move_to(cr, x, 148.5);
      cairo_line_to(cr, x, 151.5);
      cairo_stroke(cr);
      x += 7 * direction;
    }
  };
  bars({70, 96, 58, 84, 48, 34, 44, 24, 16}, 104, -1, 4, 0xFFA6C9);
  bars({42, 66, 80, 54, 34, 22, 14}, 196, +1, 6, kWhite);
}

void RobotPainter::_paintPlatform(cairo_t* cr, const RobotMotion& m) {
  cairo_set_line_width(cr, 1.6);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  // Each ring grows from a half width of 66 to 118 while 1 - f fades it. The factor min(6 * f, 1)
  // fades it in over the first sixth, so a restarted ring does not pop up. At f = 0.5 the half
  // width is 92 and the opacity 0.375.
  for (double f : m.ripple) {
    const double a = 66 + 52 * f;
    setColor(cr, kWhite, (1 - f) * 0.75 * std::min(6 * f, 1.0));
    cairo_new_path(cr);
    oval(cr, 150, 232, 2 * a, 0.42 * a);
    cairo_stroke(cr);
  }
  cairo_new_path(cr);
  oval(cr, 150, 236, 124, 26);
  fillPattern(cr, _platformBaseFill);
  // Fills the 8 units between the lower oval's centre at 236 and the top's at 228, which makes the
  // two ovals look like one thick disc.
  cairo_rectangle(cr, 88, 228, 124, 8);
  fillPattern(cr, _platformBaseFill);

  // The top's glow is a circle squashed to the oval: 62 across, 13 up and down.
  FramePattern top(radial(150, 228, 62));
  // A pattern matrix leads from drawing to pattern coordinates, so it stretches where the result
  // is squashed. The point 13 above the centre, y = 215, maps to 166, which is 62 from the centre
  // and so on the gradient's edge.
  cairo_matrix_t squash;
  cairo_matrix_init_translate(&squash, 0, 228);
  cairo_matrix_scale(&squash, 1, 62.0 / 13.0);
  cairo_matrix_translate(&squash, 0, -228);
  cairo_pattern_set_matrix(top.get(), &squash);
  addStop(top.get(), 0, 0xE6FFFD, m.platformGlow);
  addStop(top.get(), 0.55, 0x7FE8EA, m.platformGlow);
  addStop(top.get(), 1, 0x52C3D6);
  cairo_new_path(cr);
  oval(cr, 150, 228, 124, 26);
  cairo_set_source(cr, top.get());
  // Keeps the path so that the same oval can be outlined.
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 1.4);
  setColor(cr, kWhite, 0.85);
  cairo_stroke(cr);
}

// The gradient ends at the beam's moving top edge, so it reaches zero opacity there wherever the
// robot floats. A negative `bob`, meaning higher up, brightens the foot: -4 gives 0.42 + 0.08 =
// 0.5.
void RobotPainter::_paintBeam(cairo_t* cr, double bob) {
  FramePattern beam(linear(0, 228, 0, 170 + bob));
  addStop(beam.get(), 0, 0x7FE8EA, 0.42 - 0.02 * bob);
  addStop(beam.get(), 1, 0x7FE8EA, 0.0);
  cairo_new_path(cr);
  cairo_move_to(cr, 92, 228);
  cairo_line_to(cr, 112, 170 + bob);
  cairo_line_to(cr, 188, 170 + bob);
  cairo_line_to(cr, 208, 228);
  cairo_close_path(cr);
  fillPattern(cr, beam.get());
}

void RobotPainter::_paintRobot(cairo_t* cr, const RobotMotion& m) {
  // Arms come first so the body overlaps them. The shoulders then cover the joints, and the head
  // goes last.
  _paintArm(cr, 118, 129, +1, m.restingArmAngle());
  _paintArm(cr, 182, 129, -1, m.wavingArmAngle());
  _paintBody(cr, m);
  _paintShoulder(cr, 119, 124, +1);
  _paintShoulder(cr, 181, 124, -1);
  cairo_save(cr);
  // Turns the head about (150, 112), at the neck, instead of the drawing's origin.
  cairo_translate(cr, 150, 112);
  cairo_rotate(cr, m.headTilt);
  cairo_translate(cr, -150, -112);
  _paintHead(cr, m);
  cairo_restore(cr);
}

void RobotPainter::_paintArm(cairo_t* cr, double pivotX, double pivotY, int side, double angle) {
  cairo_save(cr);
  cairo_translate(cr, pivotX, pivotY);
  // The sign mirrors the motion: a positive angle swings either arm outwards, the left one to the
  // left and the right one to the right.
  cairo_rotate(cr, side * angle);
  fillPath(cr, _upperArm, _upperArmFill[side > 0 ? 0 : 1]);
  cairo_new_path(cr);
  oval(cr, 0, 37, 18, 16);
  fillPattern(cr, _handFill);
  cairo_restore(cr);
}

void RobotPainter::_paintShoulder(cairo_t* cr, double x, double y, int side) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, 0.6 * side);
  cairo_new_path(cr);
  oval(cr, 0, 0, 9, 13);
  fillPattern(cr, _shoulderFill);
  cairo_restore(cr);
}

void RobotPainter::_paintBody(cairo_t* cr, const RobotMotion& m) {
  fillPath(cr, _neck, _neckFill);
  fillPath(cr, _torso, _torsoFill);
  _paintChestReactor(cr, m);
}

void RobotPainter::_paintChestReactor(cairo_t* cr, const RobotMotion& m) {
  const double q = m.reactorPulse;
  // The glow breathes with the pulse: radius 20 at 0 and 22 at 1. The same value sizes the mask's
  // bounds, so change the two together.
  const double glow = 20 + 2 * q;
  cairo_t* mask = _blur.begin(cr, 3 + 3 * q, 150 - glow, 139 - glow, 150 + glow, 139 + glow);
  circle(mask, 150, 139, glow);
  cairo_fill(mask);
  _blur.finish(cr, 0x3FE0E6, 0.3 + 0.35 * q);

  cairo_new_path(cr);
  // Three discs on top of each other leave rings: radius 19 under 17.2 shows a 1.8 rim, and 17.2
  // under 15.6 a 1.6 band. Without a logo the middle stays white.
  circle(cr, 150, 139, 19);
  fillPattern(cr, _rimFill);
  circle(cr, 150, 139, 17.2);
  setColor(cr, 0x8FEFF0);
  cairo_fill(cr);
  circle(cr, 150, 139, 15.6);
  setColor(cr, kWhite);
  cairo_fill(cr);
  if (_logo != nullptr) {
    _paintLogo(cr);
  }
  // The highlight lies over the logo like a reflection on glass. Its oval reaches past the disc's
  // edge, so it is clipped to the disc, and the restore lifts the clip.
  cairo_save(cr);
  circle(cr, 150, 139, 15.6);
  cairo_clip(cr);
  oval(cr, 145, 128, 18, 10);
  setColor(cr, kWhite, 0.22);
  cairo_fill(cr);
  cairo_restore(cr);
}

void RobotPainter::_paintLogo(cairo_t* cr) {
  const int imageWidth = cairo_image_surface_get_width(_logo);
  const int imageHeight = cairo_image_surface_get_height(_logo);
  // cairo reports a size of 0 for a surface that is not an image, so such a logo is skipped too.
  if (imageWidth <= 0 || imageHeight <= 0) {
    return;
  }
  const LogoPlacement p = LogoPlacement::forImageWidth(imageWidth);
  // Pixels per design unit on the target.
  cairo_matrix_t ctm;
  cairo_get_matrix(cr, &ctm);
  double deviceScale = 1.0;
  double unused = 1.0;
  cairo_surface_get_device_scale(cairo_get_target(cr), &deviceScale, &unused);
  // The root of the determinant gives the scale whatever the rotation. The matrix leaves out the
  // surface's device scale, so that is multiplied in: a matrix scale of 1.5 on a device scale of 2
  // gives 3.
  const double scale = std::sqrt(std::fabs(ctm.xx * ctm.yy - ctm.xy * ctm.yx)) * deviceScale;
  // The large image is reduced once per size with a good filter; each frame then draws the small one.
  if (_scaledLogo == nullptr || std::fabs(_scaledLogoFor - scale) > 1e-6) {
    if (_scaledLogo != nullptr) {
      cairo_surface_destroy(_scaledLogo);
    }
    // Rounds up so that no detail is lost, and keeps at least one pixel so the surface is never
    // empty: 46.5 becomes 47.
    const int width = std::max(1, static_cast<int>(std::ceil(p.destWidth * scale)));
    const int height = std::max(1, static_cast<int>(std::ceil(p.destHeight * scale)));
    _scaledLogo = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    _scaledLogoFor = scale;
    cairo_t* reduce = cairo_create(_scaledLogo);
    // Scales by the rounded pixel sizes, so the cropped source area fills the copy exactly. The
    // negative offset brings the crop's corner to the origin.
    cairo_scale(reduce, width / p.sourceWidth, height / p.sourceHeight);
    cairo_set_source_surface(reduce, _logo, -p.sourceX, -p.sourceY);
    // Filter and extend belong to the current source pattern, so they must be set after the
    // source. Padding keeps the filter from mixing in transparent pixels at the image's border.
    cairo_pattern_set_filter(cairo_get_source(reduce), CAIRO_FILTER_BEST);
    cairo_pattern_set_extend(cairo_get_source(reduce), CAIRO_EXTEND_PAD);
    cairo_paint(reduce);
    cairo_destroy(reduce);
  }
  const int width = cairo_image_surface_get_width(_scaledLogo);
  const int height = cairo_image_surface_get_height(_scaledLogo);
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, p.destX, p.destY, p.destWidth, p.destHeight);
  cairo_clip(cr);
  cairo_translate(cr, p.destX, p.destY);
  // Maps the copy's pixels back to the design size, which also evens out the rounding up.
  cairo_scale(cr, p.destWidth / width, p.destHeight / height);
  cairo_set_source_surface(cr, _scaledLogo, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
}

void RobotPainter::_paintHead(cairo_t* cr, const RobotMotion& m) {
  const double p = m.antennaPulse;
  const double a = 0.3 * p;
  cairo_new_path(cr);
  cairo_move_to(cr, 180, 30);
  cairo_line_to(cr, 187, 7);
  cairo_set_line_width(cr, 2.6);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  setColor(cr, 0xB9C3DE);
  cairo_stroke(cr);

  const double glow = 7 + 5 * p;
  cairo_t* mask = _blur.begin(cr, 4, 187 - glow, 7 - glow, 187 + glow, 7 + glow);
  circle(mask, 187, 7, glow);
  cairo_fill(mask);
  _blur.finish(cr, 0xFFB25E, 0.18 + a);

  // The gradient's centre is 2 units up and left of the bulb's centre at (187, 7), which makes the
  // light seem to come from there. The bulb's middle whitens with the pulse, by 0.3 at a pulse of
  // 1.
  FramePattern bulb(radial(185, 5, 8));
  addStop(bulb.get(), 0, lerpColor(0xFFD27A, kWhite, a));
  addStop(bulb.get(), 0.55, 0xF5913E);
  addStop(bulb.get(), 1, 0xDD6A26);
  circle(cr, 187, 7, 6);
  fillPattern(cr, bulb.get());

  // A soft shadow: the head's own outline lowered by 3 units and painted before the head. The
  // bounds are the head's, 24 to 114, moved down alike.
  mask = _blur.begin(cr, 5, 94, 27, 206, 117);
  cairo_translate(mask, 0, 3);
  cairo_append_path(mask, _head);
  cairo_fill(mask);
  _blur.finish(cr, 0x34407A, 0.18);

  fillPath(cr, _head, _headFill);

  cairo_new_path(cr);
  cairo_move_to(cr, 110, 40);
  // The quadratic curve with control (142, 22) as the cubic it equals.
  cairo_curve_to(cr, 110 + 2.0 / 3 * (142 - 110), 40 + 2.0 / 3 * (22 - 40), 176 + 2.0 / 3 * (142 - 176),
                 30 + 2.0 / 3 * (22 - 30), 176, 30);
  cairo_set_line_width(cr, 1.2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  setColor(cr, 0xCDD3EA);
  cairo_stroke(cr);

  _paintEar(cr, 93, 70, +1);
  _paintEar(cr, 207, 70, -1);

  // The bezel's outline lies 2 units outside the screen's, so a thin frame remains once the screen
  // is filled over it.
  cairo_new_path(cr);
  cairo_append_path(cr, _bezel);
  setColor(cr, 0x9AA8CC, 0.7);
  cairo_fill(cr);
  fillPath(cr, _screen, _screenFill);

  // The clip keeps this faint reflection on the glass, as its oval starts above and left of where
  // the rounded corner ends.
  cairo_save(cr);
  cairo_append_path(cr, _screen);
  cairo_clip(cr);
  oval(cr, 132, 47, 64, 34);
  setColor(cr, kWhite, 0.1);
  cairo_fill(cr);
  cairo_restore(cr);

  _paintFace(cr, m);
}

// Side +1 is the left ear. The shell is centred 4 units towards the face and the cap 1 unit away
// from it: x = 93 gives 97 and 92, and x = 207 gives 203 and 208. The recorded cap gradients rely
// on those centres.
void RobotPainter::_paintEar(cairo_t* cr, double x, double y, int side) {
  cairo_new_path(cr);
  oval(cr, x + 4 * side, y, 22, 38);
  fillPattern(cr, _earShellFill[side > 0 ? 0 : 1]);
  oval(cr, x - side, y, 16, 31);
  fillPattern(cr, _earCapFill[side > 0 ? 0 : 1]);
}

void RobotPainter::_paintFace(cairo_t* cr, const RobotMotion& m) {
  const EyeShape eye = EyeShape::forBlink(m.blink);
  const double h = eye.halfHeight;
  const double v = eye.halfWidth;
  // `gaze` shifts both eyes, and further down the mouth, by the same distance, so the face moves
  // as one.
  for (double x0 : {130.0, 170.0}) {
    const double x = x0 + m.gaze;
    // The glow's shape is the eye grown by 2 units on each side. It is painted first, so the eye
    // covers its middle.
    cairo_t* mask = _blur.begin(cr, 5, x - v - 2, 71 - h - 2, x + v + 2, 71 + h + 2);
    roundedRect(mask, x - v - 2, 71 - h - 2, x + v + 2, 71 + h + 2, eye.glowRadius);
    cairo_fill(mask);
    _blur.finish(cr, 0x3FE0E6, 0.55);

    cairo_new_path(cr);
    // Asking for the half height as radius gives a capsule at any blink stage: a flat eye gets
    // round ends, and in a tall one roundedRect() reduces the radius to the half width. Half sizes
    // of 12 high and 8 wide give a factor of 8/12 and a radius of 8.
    roundedRect(cr, x - v, 71 - h, x + v, 71 + h, h);
    setColor(cr, 0x6FE8EA);
    cairo_fill(cr);
    if (eye.sparkle) {
      circle(cr, x - 4, 71 - 4 * eye.openness, 2.6 * eye.openness);
      setColor(cr, kWhite, 0.85);
      cairo_fill(cr);
    }
  }
  // Used for both the glow and the line so that they coincide. It is the cubic form of a quadratic
  // curve with its control point 8 units below the ends, so the smile dips by half of that, to y =
  // 91.
  auto mouth = [&m](cairo_t* target) {
    const double g = m.gaze;
    cairo_new_path(target);
    cairo_move_to(target, 141 + g, 87);
    cairo_curve_to(target, 141 + g + 2.0 / 3 * 9, 87 + 2.0 / 3 * 8, 159 + g - 2.0 / 3 * 9, 87 + 2.0 / 3 * 8,
                   159 + g, 87);
  };
  // The box holds the 6 unit wide stroke with its round caps: 3 units beyond the ends at 141 and
  // 159, 3 above y = 87, and past the lowest edge at 94.
  cairo_t* mask = _blur.begin(cr, 4, 138 + m.gaze, 84, 162 + m.gaze, 95);
  mouth(mask);
  cairo_set_line_width(mask, 6);
  cairo_set_line_cap(mask, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(mask);
  _blur.finish(cr, 0x3FE0E6, 0.5);
  mouth(cr);
  cairo_set_line_width(cr, 4);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  setColor(cr, 0x6FE8EA);
  cairo_stroke(cr);
}

}  // namespace tilvesen
