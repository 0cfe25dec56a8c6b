/*
 * Paints one frame of the robot for a phase, from back to front: halo, arcs, sound bars, platform,
 * beam, then the robot itself. `paint` gets the pose from RobotMotion and works out `_scale`,
 * which the other methods need for the images of fixed gradients; it must therefore run before
 * they do. Fills whose colours or geometry change with the pose are built anew for the frame. Many
 * shapes are filled into a mask from `_blur.begin` and coloured by `_blur.finish`, which come in
 * pairs, one mask at a time.
 */
#include "src/presentation/robot_mascot/robot_painter.h"

#include <algorithm>
#include <cmath>

#include "src/presentation/robot_mascot/cairo_shapes.h"

namespace tilvesen {

using namespace cairo_shapes;

// `shape` is filled into the mask before `straighten` is called, and the save and restore confine
// that change to laying the source through it. `box` must enclose the shape; `atX` and `atY`
// matter only when `straight` is true.
template <typename Shape>
void RobotPainter::_fillMasked(cairo_t* cr, cairo_pattern_t* source, const double (&box)[4], Shape&& shape,
                               bool straight, double atX, double atY) {
  cairo_t* mask = _blur.begin(cr, 0, box[0], box[1], box[2], box[3]);
  shape(mask);
  cairo_fill(mask);
  cairo_save(cr);
  if (straight) {
    straighten(cr, atX, atY);
  }
  _blur.finish(cr, source);
  cairo_restore(cr);
}

void RobotPainter::paint(cairo_t* cr, double width, double phase) {
  if (!(width > 0) || !std::isfinite(width)) {
    return;
  }
  // Wrapped into 0 to 1, so 1.25 draws the same frame as 0.25; a phase that is not finite draws
  // phase 0.
  const double t = std::isfinite(phase) ? phase - std::floor(phase) : 0.0;
  const RobotMotion m = RobotMotion::at(t);
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_scale(cr, width / kDesignWidth, width / kDesignWidth);
  // Device pixels per design unit, for the images of the fixed gradients.
  cairo_matrix_t ctm;
  cairo_get_matrix(cr, &ctm);
  double deviceScale = 1.0;
  double unused = 1.0;
  cairo_surface_get_device_scale(cairo_get_target(cr), &deviceScale, &unused);
  // The root of the determinant is the matrix's scale whatever its rotation, so the bob and the
  // head's tilt do not change it. One value thus serves the whole frame, and the gradient images
  // are remade only when the mascot's size or the device scale changes.
  _scale = std::sqrt(std::fabs(ctm.xx * ctm.yy - ctm.xy * ctm.yx)) * deviceScale;

  cairo_new_path(cr);
  circle(cr, 150, 120, 130);
  fillPattern(cr, _halo.at(_scale));
  _paintBroadcastArcs(cr, m);
  _paintSoundWaves(cr, t);
  _paintPlatform(cr, m);
  _paintBeam(cr, m.bob);
  // Only the robot is moved by the bob as a whole; the beam takes it as a number, since its foot
  // stays on the platform.
  cairo_save(cr);
  cairo_translate(cr, 0, m.bob);
  _paintRobot(cr, m);
  cairo_restore(cr);

  cairo_restore(cr);
}

void RobotPainter::_paintBroadcastArcs(cairo_t* cr, const RobotMotion& m) {
  for (int i = 0; i < 3; ++i) {
    const double radius = 46 + 10 * i;
    cairo_save(cr);
    cairo_new_path(cr);
    // The clip limits the paint below to the arcs' own area: for the first radius, 46, that is x
    // 59 to 241 and y 21 to about 55.
    cairo_rectangle(cr, 108 - radius - 3, 70 - radius - 3, 84 + 2 * radius + 6, 0.61 * radius + 6);
    cairo_clip(cr);
    cairo_set_source(cr, _arcs[i].at(_scale));
    // The pulse changes only the opacity, from 0.315 to 0.9, so the arc's image can be kept.
    cairo_paint_with_alpha(cr, 0.9 * (0.35 + 0.65 * m.arcPulse[i]));
    cairo_restore(cr);
  }
}

void RobotPainter::_paintSoundWaves(cairo_t* cr, double t) {
  cairo_set_line_width(cr, 3.6);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // Draws one side outwards from `x`, the bars first and the dots after them; `x` carries on from
  // one to the other. On the left, nine bars from 104 put the first dot at 41.
  auto bars = [cr, t](std::initializer_list<double> heights, double x, int direction, int dots, uint32_t dotColor) {
    int i = 0;
    for (double height : heights) {
      // Gives 0, 3, 1, 4, 2 and repeats, so neighbouring bars move at different speeds. With 4
      // added, each makes 4 to 8 whole cycles in the loop and meets its start without a jump.
      const int k = (3 * i) % 5;
      // Shifts the right side by 0.21 of a cycle so that the two sides do not move as mirror
      // images.
      const double offset = direction > 0 ? 0.21 : 0.0;
      const double s = std::sin(2 * kPi * ((k + 4) * t + 0.37 * i + offset));
      // Half the bar's length, between 45% and 100% of its full one: a height of 70 reaches from
      // 15.75 to 35 units either side of y = 150.
      const double half = height * (0.45 + 0.55 * (0.5 + 0.5 * s)) / 2;
      setColor(cr, kWhite, 0.95 - 0.04 * i);
      cairo_new_path(cr);
      cairo_move_to(cr, x, 150 - half);
      cairo_line_to(cr, x, 150 + half);
      cairo_stroke(cr);
      x += 7 * direction;
      ++i;
    }
    for (int j = 0; j < dots; ++j) {
      // Each dot runs 0.12 of a cycle behind the one before it, so the brightness travels
      // outwards.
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
  for (double f : m.ripple) {
    // Zero at both ends of the spread, which hides the jump from the widest ring back to the
    // narrowest. It climbs over the first sixth to 0.625, then falls steadily.
    _ripples.paint(cr, f, (1 - f) * 0.75 * std::min(6 * f, 1.0));
  }
  _fillMasked(cr, _platformBaseFill.at(_scale), {88, 223, 212, 249},
              [](cairo_t* mask) { oval(mask, 150, 236, 124, 26); });
  cairo_new_path(cr);
  // Fills the side between the base oval's middle at y = 236 and the top oval's middle at 228.
  cairo_rectangle(cr, 88, 228, 124, 8);
  fillPattern(cr, _platformBaseFill.at(_scale));

  // The top's glow is a circle squashed to the oval: 62 across, 13 up and down.
  FramePattern top(radial(150, 228, 62));
  cairo_matrix_t squash;
  // A pattern matrix leads from the drawing to the gradient, so it stretches y: the oval's upper
  // edge at 215 maps to 166, which is 62 from the centre and so on the last stop.
  cairo_matrix_init_translate(&squash, 0, 228);
  cairo_matrix_scale(&squash, 1, 62.0 / 13.0);
  cairo_matrix_translate(&squash, 0, -228);
  cairo_pattern_set_matrix(top.get(), &squash);
  addStop(top.get(), 0, 0xE6FFFD, m.platformGlow);
  addStop(top.get(), 0.55, 0x7FE8EA, m.platformGlow);
  addStop(top.get(), 1, 0x52C3D6);
  cairo_t* mask = _blur.begin(cr, 0, 88, 215, 212, 241);
  oval(mask, 150, 228, 124, 26);
  cairo_fill(mask);
  _blur.finish(cr, top.get());
  cairo_rectangle(cr, 87, 214, 126, 28);
  fillPattern(cr, _platformRim.at(_scale));
}

void RobotPainter::_paintBeam(cairo_t* cr, double bob) {
  // Both the gradient and the shape end at 170 + bob, following the robot; that end lies behind
  // the torso, which is painted later.
  FramePattern beam(linear(0, 228, 0, 170 + bob));
  // The bob runs from -4 to 4, so the beam's foot goes from 0.5 when the robot is highest to 0.34
  // when it is lowest.
  addStop(beam.get(), 0, 0x7FE8EA, 0.42 - 0.02 * bob);
  addStop(beam.get(), 1, 0x7FE8EA, 0.0);
  cairo_t* mask = _blur.begin(cr, 0, 92, 170 + bob, 208, 228);
  cairo_move_to(mask, 92, 228);
  cairo_line_to(mask, 112, 170 + bob);
  cairo_line_to(mask, 188, 170 + bob);
  cairo_line_to(mask, 208, 228);
  cairo_close_path(mask);
  cairo_fill(mask);
  _blur.finish(cr, beam.get());
}

// Arms come first so that the body covers their inner ends, then the shoulders over the joints,
// and the head last.
void RobotPainter::_paintRobot(cairo_t* cr, const RobotMotion& m) {
  _paintArm(cr, 118, 129, +1, m.restingArmAngle());
  _paintArm(cr, 182, 129, -1, m.wavingArmAngle());
  _paintBody(cr, m);
  cairo_new_path(cr);
  cairo_rectangle(cr, 111, 116, 16, 16);
  cairo_rectangle(cr, 173, 116, 16, 16);
  fillPattern(cr, _shoulders.at(_scale));
  cairo_save(cr);
  // Turns the head about (150, 112), a point in the neck, so that it tilts without coming off the
  // body.
  cairo_translate(cr, 150, 112);
  cairo_rotate(cr, m.headTilt);
  cairo_translate(cr, -150, -112);
  _paintHead(cr, m);
  cairo_restore(cr);
}

// The arm is drawn hanging down from its pivot. With y pointing down, a positive rotation swings
// it to the left, so `side` is +1 for the left arm and -1 for the right one, and a larger angle
// moves either outwards.
void RobotPainter::_paintArm(cairo_t* cr, double pivotX, double pivotY, int side, double angle) {
  cairo_save(cr);
  cairo_translate(cr, pivotX, pivotY);
  cairo_rotate(cr, side * angle);
  cairo_t* mask = _blur.begin(cr, 0, -7, -2, 7, 34);
  cairo_append_path(mask, _upperArm);
  cairo_fill(mask);
  // Takes the gradient itself and not its image, because the waving arm turns past the horizontal,
  // to around 2 radians.
  _blur.finish(cr, _upperArmFill[side > 0 ? 0 : 1].gradient());
  mask = _blur.begin(cr, 0, -9, 29, 9, 45);
  oval(mask, 0, 37, 18, 16);
  cairo_fill(mask);
  _blur.finish(cr, _handFill.gradient());
  cairo_restore(cr);
}

void RobotPainter::_paintShoulder(cairo_t* cr, double x, double y, int side) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, 0.6 * side);
  cairo_new_path(cr);
  oval(cr, 0, 0, 9, 13);
  fillPattern(cr, _shoulderFill.at(_scale));
  cairo_restore(cr);
}

// The torso starts at y = 114 and the neck ends at 118, so the torso goes second and covers the
// joint.
void RobotPainter::_paintBody(cairo_t* cr, const RobotMotion& m) {
  _fillMasked(cr, _neckFill.at(_scale), {135, 108, 165, 118},
              [this](cairo_t* mask) { cairo_append_path(mask, _neck); });
  _fillMasked(cr, _torsoFill.at(_scale), {115, 114, 185, 196},
              [this](cairo_t* mask) { cairo_append_path(mask, _torso); });
  _paintChestReactor(cr, m);
}

void RobotPainter::_paintChestReactor(cairo_t* cr, const RobotMotion& m) {
  const double q = std::clamp(m.reactorPulse, 0.0, 1.0);
  // Picks the nearest of the ready-made glows, 0 giving the first and 1 the last. The clamp keeps
  // the index inside the array, and the opacity below still follows the pulse without steps.
  const auto level = static_cast<size_t>(std::lround(q * (_reactorGlow.size() - 1)));
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, 150 - 40, 139 - 40, 80, 80);
  cairo_clip(cr);
  cairo_set_source(cr, _reactorGlow[level].at(_scale));
  cairo_paint_with_alpha(cr, 0.3 + 0.35 * q);
  cairo_restore(cr);

  _fillMasked(cr, _rimFill.at(_scale), {131, 120, 169, 158}, [](cairo_t* mask) { circle(mask, 150, 139, 19); });
  cairo_new_path(cr);
  // Smaller discs over the rim of radius 19 leave a band 1.8 units wide and inside it one of 1.6.
  circle(cr, 150, 139, 17.2);
  setColor(cr, 0x8FEFF0);
  cairo_fill(cr);
  circle(cr, 150, 139, 15.6);
  setColor(cr, kWhite);
  cairo_fill(cr);
  if (_logo != nullptr) {
    _paintLogo(cr);
  }
  _fillMasked(cr, _glint.at(_scale), {136, 123, 154, 133}, [](cairo_t* mask) { oval(mask, 145, 128, 18, 10); });
}

// Keeps a single reduced logo and makes a new one when the pixel size or the device scale differs.
// Returns null if the reduction fails, and then tries again on the next call. The result stays
// owned by the painter.
cairo_surface_t* RobotPainter::_logoReducedTo(int width, int height, double scaleX, double scaleY) {
  if (_reducedLogo != nullptr && cairo_image_surface_get_width(_reducedLogo.get()) == width &&
      cairo_image_surface_get_height(_reducedLogo.get()) == height) {
    double madeX = 0;
    double madeY = 0;
    cairo_surface_get_device_scale(_reducedLogo.get(), &madeX, &madeY);
    if (madeX == scaleX && madeY == scaleY) {
      return _reducedLogo.get();
    }
  }
  const LogoPlacement p = LogoPlacement::forImageWidth(cairo_image_surface_get_width(_logo.get()));
  _reducedLogo =
      AreaReduction::reduce(_logo.get(), p.sourceX, p.sourceY, p.sourceWidth, p.sourceHeight, width, height);
  if (_reducedLogo != nullptr) {
    // Makes one pixel of the image equal one pixel of the target when it is used as a source.
    cairo_surface_set_device_scale(_reducedLogo.get(), scaleX, scaleY);
  }
  return _reducedLogo.get();
}

void RobotPainter::_paintLogo(cairo_t* cr) {
  if (cairo_image_surface_get_width(_logo.get()) <= 0 || cairo_image_surface_get_height(_logo.get()) <= 0) {
    return;
  }
  const LogoPlacement p = LogoPlacement::forImageWidth(cairo_image_surface_get_width(_logo.get()));
  cairo_surface_t* target = cairo_get_target(cr);
  double scaleX = 1;
  double scaleY = 1;
  double offsetX = 0;
  double offsetY = 0;
  cairo_surface_get_device_scale(target, &scaleX, &scaleY);
  cairo_surface_get_device_offset(target, &offsetX, &offsetY);
  cairo_matrix_t ctm;
  cairo_get_matrix(cr, &ctm);
  // The destination's corners on the target's pixels.
  double left = p.destX;
  double top = p.destY;
  double right = p.destX + p.destWidth;
  double bottom = p.destY + p.destHeight;
  cairo_user_to_device(cr, &left, &top);
  cairo_user_to_device(cr, &right, &bottom);
  // cairo_user_to_device applies only the context's matrix; the target's own scale and offset have
  // to be added to arrive at real pixels.
  left = left * scaleX + offsetX;
  right = right * scaleX + offsetX;
  top = top * scaleY + offsetY;
  bottom = bottom * scaleY + offsetY;

  if (ctm.xy == 0 && ctm.yx == 0 && right > left && bottom > top) {
    // Upright, as in the chest: reduced straight to whole pixels and copied onto whole pixels, so
    // that nothing is resampled a second time. It lies at most half a pixel from its exact place.
    const int width = std::max(1, static_cast<int>(std::lround(right - left)));
    const int height = std::max(1, static_cast<int>(std::lround(bottom - top)));
    // Centres the whole-pixel size on the exact place before rounding: from 10.3 to 33.1 the width
    // becomes 23, and x is 10.2 rounded to 10.
    const double x = std::round(left + (right - left - width) / 2);
    const double y = std::round(top + (bottom - top - height) / 2);
    cairo_surface_t* logo = _logoReducedTo(width, height, scaleX, scaleY);
    if (logo == nullptr) {
      return;
    }
    cairo_save(cr);
    cairo_identity_matrix(cr);
    // Goes back from pixels to the units of the identity matrix, undoing the scale and offset
    // added above.
    const double userX = (x - offsetX) / scaleX;
    const double userY = (y - offsetY) / scaleY;
    cairo_set_source_surface(cr, logo, userX, userY);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_new_path(cr);
    cairo_rectangle(cr, userX, userY, width / scaleX, height / scaleY);
    cairo_fill(cr);
    cairo_restore(cr);
    return;
  }
  // Turned or mirrored: reduced to the pixels it covers, then drawn through the turn.
  const double pixels = std::sqrt(std::fabs(ctm.xx * ctm.yy - ctm.xy * ctm.yx) * scaleX * scaleY);
  const int width = std::max(1, static_cast<int>(std::lround(p.destWidth * pixels)));
  const int height = std::max(1, static_cast<int>(std::lround(p.destHeight * pixels)));
  cairo_surface_t* logo = _logoReducedTo(width, height, scaleX, scaleY);
  if (logo == nullptr) {
    return;
  }
  cairo_save(cr);
  cairo_new_path(cr);
  // Path points are transformed as they are added, so the rectangle goes in before the translate
  // and scale, which then affect only the image.
  cairo_rectangle(cr, p.destX, p.destY, p.destWidth, p.destHeight);
  cairo_translate(cr, p.destX, p.destY);
  // The image carries the device scale, so it measures width / scaleX units: 46 pixels at scale 2
  // are 23 units, stretched here to `destWidth`.
  cairo_scale(cr, p.destWidth * scaleX / width, p.destHeight * scaleY / height);
  cairo_set_source_surface(cr, logo, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_fill(cr);
  cairo_restore(cr);
}

// The caller has tilted the context by at most 0.045 + 0.05 = 0.095 radians. That stays within the
// tenth of a radian for which a GradientTexture leaves a margin, so fills passed as straight still
// find colour at their corners.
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

  // As with the chest's glow, the pulse picks a ready-made image in steps while the opacity, 0.18
  // to 0.48, moves smoothly.
  const auto level = static_cast<size_t>(std::lround(std::clamp(p, 0.0, 1.0) * (_antennaGlow.size() - 1)));
  cairo_save(cr);
  straighten(cr, 187, 7);
  cairo_new_path(cr);
  cairo_rectangle(cr, 187 - 24, 7 - 24, 48, 48);
  cairo_clip(cr);
  cairo_set_source(cr, _antennaGlow[level].at(_scale));
  cairo_paint_with_alpha(cr, 0.18 + a);
  cairo_restore(cr);

  // The gradient's centre lies 2 units up and left of the bulb's, which puts the highlight there;
  // its inner colour goes up to 30% of the way to white with the pulse.
  FramePattern bulb(radial(185, 5, 8));
  addStop(bulb.get(), 0, lerpColor(0xFFD27A, kWhite, a));
  addStop(bulb.get(), 0.55, 0xF5913E);
  addStop(bulb.get(), 1, 0xDD6A26);
  cairo_t* bulbMask = _blur.begin(cr, 0, 181, 1, 193, 13);
  circle(bulbMask, 187, 7, 6);
  cairo_fill(bulbMask);
  _blur.finish(cr, bulb.get());

  // The head's box moved 3 units down, with 15 more on each side for the soft edge.
  paintStraight(cr, _headShadow.at(_scale), 150, 72, 94 - 15, 27 - 15, 206 + 15, 117 + 15);
  _fillMasked(
      cr, _headFill.at(_scale), {94, 24, 206, 114}, [this](cairo_t* mask) { cairo_append_path(mask, _head); }, true,
      150, 69);

  cairo_new_path(cr);
  cairo_move_to(cr, 110, 40);
  // The quadratic curve with control (142, 22) as the cubic it equals.
  cairo_curve_to(cr, 110 + 2.0 / 3 * (142 - 110), 40 + 2.0 / 3 * (22 - 40), 176 + 2.0 / 3 * (142 - 176),
                 30 + 2.0 / 3 * (22 - 30), 176, 30);
  cairo_set_line_width(cr, 1.2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  setColor(cr, 0xCDD3EA);
  cairo_stroke(cr);

  // Painted after the head, as the ears overlap its sides.
  _paintEar(cr, 93, 70, +1);
  _paintEar(cr, 207, 70, -1);

  cairo_new_path(cr);
  cairo_append_path(cr, _bezel);
  setColor(cr, 0x9AA8CC, 0.7);
  cairo_fill(cr);
  _fillMasked(
      cr, _screenFill.at(_scale), {105, 42, 195, 104}, [this](cairo_t* mask) { cairo_append_path(mask, _screen); },
      true, 150, 73);

  // The glare is cut to the screen; a clip with a plain colour is far cheaper here than a turned
  // image of the cut glare.
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_append_path(cr, _screen);
  cairo_clip(cr);
  // The clip has used up the screen's path, so the oval starts a new one.
  oval(cr, 132, 47, 64, 34);
  setColor(cr, kWhite, 0.1);
  cairo_fill(cr);
  cairo_restore(cr);

  _paintFace(cr, m);
}

// `side` mirrors the ear. For the left one at x = 93 the shell is centred on 97 and the cap on 92,
// so the smaller cap sits on top and further out.
void RobotPainter::_paintEar(cairo_t* cr, double x, double y, int side) {
  const double shellX = x + 4 * side;
  _fillMasked(
      cr, _earShellFill[side > 0 ? 0 : 1].at(_scale), {shellX - 11, y - 19, shellX + 11, y + 19},
      [shellX, y](cairo_t* mask) { oval(mask, shellX, y, 22, 38); }, true, shellX, y);
  const double capX = x - side;
  _fillMasked(
      cr, _earCapFill[side > 0 ? 0 : 1].at(_scale), {capX - 8, y - 15.5, capX + 8, y + 15.5},
      [capX, y](cairo_t* mask) { oval(mask, capX, y, 16, 31); }, true, capX, y);
}

// Only lays down the path; the caller sets the width, cap and colour and strokes it.
void RobotPainter::_mouth(cairo_t* cr, double gaze) {
  // The quadratic curve from (141, 87) through the control (150, 95) to (159, 87), as a cubic.
  cairo_new_path(cr);
  cairo_move_to(cr, 141 + gaze, 87);
  cairo_curve_to(cr, 141 + gaze + 2.0 / 3 * 9, 87 + 2.0 / 3 * 8, 159 + gaze - 2.0 / 3 * 9, 87 + 2.0 / 3 * 8, 159 + gaze,
                 87);
}

void RobotPainter::_paintFace(cairo_t* cr, const RobotMotion& m) {
  const EyeShape eye = EyeShape::forBlink(m.blink);
  const double h = eye.halfHeight;
  const double v = eye.halfWidth;
  for (double x0 : {130.0, 170.0}) {
    const double x = x0 + m.gaze;
    // `blinkAt` returns exactly 0 outside a blink, so this test is reliable. The eye then has one
    // fixed shape and its glow comes from a kept image; during a blink the shape changes with each
    // frame and the glow is made anew.
    if (m.blink == 0) {
      cairo_save(cr);
      cairo_translate(cr, x, 71);
      paintStraight(cr, _openEyeGlow.at(_scale), 0, 0, -v - 17, -h - 17, v + 17, h + 17);
      cairo_restore(cr);
    } else {
      cairo_t* mask = _blur.begin(cr, 5, x - v - 2, 71 - h - 2, x + v + 2, 71 + h + 2);
      roundedRect(mask, x - v - 2, 71 - h - 2, x + v + 2, 71 + h + 2, eye.glowRadius);
      cairo_fill(mask);
      _blur.finish(cr, 0x3FE0E6, 0.55);
    }

    cairo_new_path(cr);
    // With the half height as corner radius the open eye, 10.5 each way, is a circle, and the
    // closed one a flat bar with round ends.
    roundedRect(cr, x - v, 71 - h, x + v, 71 + h, h);
    setColor(cr, 0x6FE8EA);
    cairo_fill(cr);
    if (eye.sparkle) {
      // The sparkle shrinks and sinks towards the eye's middle as the lid closes, and is gone once
      // the openness is 0.6 or less.
      circle(cr, x - 4, 71 - 4 * eye.openness, 2.6 * eye.openness);
      setColor(cr, kWhite, 0.85);
      cairo_fill(cr);
    }
  }
  cairo_save(cr);
  // The glow's image is moved by the gaze, while `_mouth` adds the same gaze to its points, so the
  // two stay aligned.
  cairo_translate(cr, m.gaze, 0);
  paintStraight(cr, _mouthGlow.at(_scale), 150, 89.5, 138 - 12, 84 - 12, 162 + 12, 95 + 12);
  cairo_restore(cr);
  _mouth(cr, m.gaze);
  cairo_set_line_width(cr, 4);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  setColor(cr, 0x6FE8EA);
  cairo_stroke(cr);
}

}  // namespace tilvesen
