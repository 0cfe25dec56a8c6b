// The painter's fixed shapes, gradients and images, made once.
#include "src/presentation/robot_mascot/robot_painter.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "src/presentation/robot_mascot/cairo_shapes.h"

namespace tilvesen {

using namespace cairo_shapes;

// Records the fixed outlines, then builds a texture for each gradient and fixed drawing. The
// outlines come first because the head shadow's callback reads _head. Several callbacks capture
// this, so they depend on the painter staying at one address.
RobotPainter::RobotPainter() {
  // The fixed shapes are recorded once on a scratch context, in design units.
  cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(scratch);
  // Starts from an empty path each time; without cairo_new_path every copy would also contain the
  // shapes recorded before it.
  auto record = [cr](auto&& draw) {
    cairo_new_path(cr);
    draw();
    return cairo_copy_path(cr);
  };
  // Four curves run from the top (150, 114) through (185, 149), (150, 196) and (115, 149),
  // mirrored about x = 150. These extremes are also the box of _torsoFill, so a changed outline
  // needs a changed box.
  _torso = record([cr] {
    cairo_move_to(cr, 150, 114);
    cairo_curve_to(cr, 173, 114, 185, 126, 185, 149);
    cairo_curve_to(cr, 185, 175, 170, 196, 150, 196);
    cairo_curve_to(cr, 130, 196, 115, 175, 115, 149);
    cairo_curve_to(cr, 115, 126, 127, 114, 150, 114);
    cairo_close_path(cr);
  });
  _head = record([cr] { roundedRect(cr, 94, 24, 206, 114, 54, 50, 46, 36); });
  // The bezel lies 2 units outside the screen on each side, and its corner values are 2 larger as
  // well, which keeps the border between them even.
  _bezel = record([cr] { roundedRect(cr, 103, 40, 197, 106, 44, 32, 40, 30); });
  _screen = record([cr] { roundedRect(cr, 105, 42, 195, 104, 42, 30, 38, 28); });
  // Unlike the shapes above, the arm is recorded about the origin, so it has to be translated into
  // place.
  _upperArm = record([cr] { roundedRect(cr, -7, -2, 7, 34, 7); });
  _neck = record([cr] { roundedRect(cr, 135, 108, 165, 118, 5); });
  // cairo_copy_path returns independent copies, so the paths outlive the scratch context.
  cairo_destroy(cr);
  cairo_surface_destroy(scratch);

  // The box is the circle's own bounds: 150 - 130 = 20 and 120 - 130 = -10. The last stop is fully
  // transparent, so no edge shows there.
  cairo_pattern_t* halo = radial(150, 120, 130);
  addStop(halo, 0, kWhite, 0.25);
  addStop(halo, 1, kWhite, 0.0);
  _halo = GradientTexture(halo, 20, -10, 280, 250);
  for (int i = 0; i < 2; ++i) {
    const int side = i == 0 ? 1 : -1;
    // The side flips the gradient: the darker stop lies at x = -7 for side +1 and at x = 7 for
    // side -1, so the two arms are shaded as mirror images.
    cairo_pattern_t* arm = linear(-7.0 * side, 0, 7.0 * side, 0);
    addStop(arm, 0, 0xC3C8E4);
    addStop(arm, 1, kWhite);
    _upperArmFill[i] = GradientTexture(arm, -7, -2, 7, 34);
  }
  // The hand uses the arm's coordinates; its box starts at y 29 and so overlaps the arm, which
  // ends at 34.
  _handFill = GradientTexture(pearl(-2, 33, 11, 0.5), -9, 29, 9, 45);
  cairo_pattern_t* shoulder = linear(0, -6.5, 0, 6.5);
  addStop(shoulder, 0, 0x8CC4F2);
  addStop(shoulder, 1, 0x5C9BE0);
  _shoulderFill = GradientTexture(shoulder, -4.5, -6.5, 4.5, 6.5);
  cairo_pattern_t* neck = linear(135, 113, 165, 113);
  addStop(neck, 0, 0x7FB8E8);
  addStop(neck, 0.5, 0xD7F1FF);
  addStop(neck, 1, 0x7FB8E8);
  _neckFill = GradientTexture(neck, 135, 108, 165, 118);
  _torsoFill = GradientTexture(pearl(140, 132, 60, 0.45), 115, 114, 185, 196);
  // The rim's box is centred on (150, 139), the centre that the glint and the reactor's glow use
  // too; move them together.
  cairo_pattern_t* rim = linear(150, 120, 150, 158);
  addStop(rim, 0, 0xE4E9F7);
  addStop(rim, 1, 0xA9B4D8);
  _rimFill = GradientTexture(rim, 131, 120, 169, 158);
  _headFill = GradientTexture(pearl(128, 40, 104, 0.4), 94, 24, 206, 114);
  cairo_pattern_t* screen = linear(150, 42, 150, 104);
  addStop(screen, 0, 0x1B3A5E);
  addStop(screen, 1, 0x07182E);
  _screenFill = GradientTexture(screen, 105, 42, 195, 104);
  // Ear shells run from their top to their bottom edge: y 51 to 89 on both sides.
  cairo_pattern_t* leftShell = linear(0, 51, 0, 89);
  addStop(leftShell, 0, 0x7CC4F4);
  addStop(leftShell, 0.5, 0xB79CEB);
  addStop(leftShell, 1, 0xF4A3CB);
  _earShellFill[0] = GradientTexture(leftShell, 86, 51, 108, 89);
  // The right ear's box mirrors the left one about x = 150: 300 - 108 = 192 and 300 - 86 = 214.
  cairo_pattern_t* rightShell = linear(0, 51, 0, 89);
  addStop(rightShell, 0, 0x6FA8EC);
  addStop(rightShell, 0.5, 0xA9A2EE);
  addStop(rightShell, 1, 0xF0A9D0);
  _earShellFill[1] = GradientTexture(rightShell, 192, 51, 214, 89);
  // Each cap's light comes from above and outside its centre, (92, 70) and (208, 70).
  _earCapFill[0] = GradientTexture(pearl(92 - 3, 70 - 6, 18, 0.5), 84, 54.5, 100, 85.5);
  _earCapFill[1] = GradientTexture(pearl(208 + 3, 70 - 6, 18, 0.5), 200, 54.5, 216, 85.5);
  // Only x matters in this gradient. The lightest stop falls at 88 + 0.45 * 124 = 143.8, a little
  // left of the centre.
  cairo_pattern_t* base = linear(88, 0, 212, 0);
  addStop(base, 0, 0x9EA4CF);
  addStop(base, 0.45, 0xE6E8F6);
  addStop(base, 1, 0x9EA4CF);
  _platformBaseFill = GradientTexture(base, 88, 223, 212, 249);

  _glint = GradientTexture(
      [](cairo_t* texture) {
        // The disc spans y 123.4 to 154.6 but the box ends at 133, so the image holds only its
        // upper part.
        circle(texture, 150, 139, 15.6);
        cairo_clip(texture);
        setColor(texture, kWhite, 0.22);
        cairo_paint(texture);
      },
      136, 123, 154, 133);
  // Blurred glows reach three sigmas beyond their shapes.
  _headShadow = GradientTexture(
      [this](cairo_t* texture) {
        // The mask's box is the head's bounds moved down by 3, like the path itself. The
        // translation must precede cairo_append_path, which places the points with the matrix in
        // force at that moment.
        cairo_t* mask = _blur.begin(texture, 5, 94, 27, 206, 117);
        cairo_translate(mask, 0, 3);
        cairo_append_path(mask, _head);
        cairo_fill(mask);
        _blur.finish(texture, 0x34407A, 0.18);
      },
      94 - 15, 27 - 15, 206 + 15, 117 + 15);
  // The glow is 2 units larger than the fully open eye on each side. Being centred on the origin,
  // it can be moved to wherever an eye is.
  const EyeShape open = EyeShape::forBlink(0);
  const double glowX = open.halfWidth + 2;
  const double glowY = open.halfHeight + 2;
  _openEyeGlow = GradientTexture(
      [this, glowX, glowY, open](cairo_t* texture) {
        cairo_t* mask = _blur.begin(texture, 5, -glowX, -glowY, glowX, glowY);
        roundedRect(mask, -glowX, -glowY, glowX, glowY, open.glowRadius);
        cairo_fill(mask);
        _blur.finish(texture, 0x3FE0E6, 0.55);
      },
      -glowX - 15, -glowY - 15, glowX + 15, glowY + 15);
  _mouthGlow = GradientTexture(
      [this](cairo_t* texture) {
        cairo_t* mask = _blur.begin(texture, 4, 138, 84, 162, 95);
        // The mouth only needs to leave a path here: Cairo reads the line width and cap when it
        // strokes, so they may be set afterwards.
        _mouth(mask, 0);
        cairo_set_line_width(mask, 6);
        cairo_set_line_cap(mask, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(mask);
        _blur.finish(texture, 0x3FE0E6, 0.5);
      },
      138 - 12, 84 - 12, 162 + 12, 95 + 12);
  // The radii are 46, 56 and 66. The box adds 3 units for half the line width of 4 and a spare
  // unit, and ends just below the arcs' lowest points, as sin(3.55) is about -0.397.
  for (int i = 0; i < 3; ++i) {
    const double radius = 46 + 10 * i;
    _arcs[i] = GradientTexture(
        [radius](cairo_t* texture) {
          cairo_set_line_width(texture, 4);
          cairo_set_line_cap(texture, CAIRO_LINE_CAP_ROUND);
          setColor(texture, kWhite);
          cairo_new_path(texture);
          cairo_arc(texture, 108, 70, radius, 3.55, 3.55 + 0.95);
          // Without a new sub-path, Cairo would join the end of the left arc to the start of the
          // right one with a straight line.
          cairo_new_sub_path(texture);
          // Mirroring turns an angle a into pi - a, so the left arc's 3.55 to 4.5 becomes 3 pi -
          // 4.5 to 3 pi - 3.55 after adding a full turn.
          cairo_arc(texture, 192, 70, radius, 3 * kPi - 4.5, 3 * kPi - 4.5 + 0.95);
          cairo_stroke(texture);
        },
        108 - radius - 3, 70 - radius - 3, 192 + radius + 3, 70 - 0.39 * radius + 3);
  }
  _shoulders = GradientTexture(
      [this](cairo_t* texture) {
        _paintShoulder(texture, 119, 124, +1);
        _paintShoulder(texture, 181, 124, -1);
      },
      111, 116, 189, 132);
  // It bobs with the robot: blended, so that its edges move smoothly.
  _shoulders.sampleSmoothly();
  _platformRim = GradientTexture(
      [](cairo_t* texture) {
        // The oval spans x 88 to 212 and y 215 to 241; the box adds 1 unit around it, enough for
        // the 0.7 of the line that lies outside.
        oval(texture, 150, 228, 124, 26);
        cairo_set_line_width(texture, 1.4);
        setColor(texture, kWhite, 0.85);
        cairo_stroke(texture);
      },
      87, 214, 213, 242);
  // Between two neighbouring pulses the antenna's glow differs by a third of a unit in radius under
  // a blur of 4: it cannot be seen. Its opacity follows the pulse exactly when it is painted.
  for (size_t i = 0; i < _antennaGlow.size(); ++i) {
    // Dividing by the size less one makes the last image exactly p = 1.
    const double p = static_cast<double>(i) / (_antennaGlow.size() - 1);
    _antennaGlow[i] = GradientTexture(
        [this, p](cairo_t* texture) {
          // The radius grows from 7 to 12. All the images share a box that reaches 24 from the
          // centre: the largest radius plus three sigmas of 4.
          const double glow = 7 + 5 * p;
          cairo_t* mask = _blur.begin(texture, 4, 187 - glow, 7 - glow, 187 + glow, 7 + glow);
          circle(mask, 187, 7, glow);
          cairo_fill(mask);
          _blur.finish(texture, 0xFFB25E, 1.0);
        },
        187 - 24, 7 - 24, 187 + 24, 7 + 24);
  }
  // Between two neighbouring pulses the glow differs by an eighth of a unit in size and a fifth
  // in blur: far below what shows. Its opacity follows the pulse exactly when it is painted.
  for (size_t i = 0; i < _reactorGlow.size(); ++i) {
    const double q = static_cast<double>(i) / (_reactorGlow.size() - 1);
    _reactorGlow[i] = GradientTexture(
        [this, q](cairo_t* texture) {
          // At q = 1 the glow needs 22 + 3 * 6 = 40 units, just the reach of the shared box; a
          // larger size or blur needs a larger box.
          const double glow = 20 + 2 * q;
          cairo_t* mask = _blur.begin(texture, 3 + 3 * q, 150 - glow, 139 - glow, 150 + glow, 139 + glow);
          circle(mask, 150, 139, glow);
          cairo_fill(mask);
          _blur.finish(texture, 0x3FE0E6, 1.0);
        },
        150 - 40, 139 - 40, 150 + 40, 139 + 40);
  }
}

// The copied paths are raw pointers owned by the painter, so they are freed by hand.
RobotPainter::~RobotPainter() {
  for (cairo_path_t* path : {_torso, _head, _bezel, _screen, _upperArm, _neck}) {
    cairo_path_destroy(path);
  }
}

// The same surface again keeps the reduced copy. A converted logo is held as a new surface, so
// passing its original again converts it again.
void RobotPainter::setLogo(cairo_surface_t* logo) {
  if (logo == _logo.get()) {
    return;
  }
  // The reduced copy was made from the old logo and must go with it. Clearing both before the
  // checks means that a rejected surface leaves no logo.
  _reducedLogo.reset();
  _logo.reset();
  if (logo == nullptr || cairo_surface_get_type(logo) != CAIRO_SURFACE_TYPE_IMAGE) {
    return;
  }
  const cairo_format_t format = cairo_image_surface_get_format(logo);
  if (format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24) {
    // These formats are shared by reference, not copied.
    _logo.reset(cairo_surface_reference(logo));
    return;
  }
  // Other formats (a grey or a deep PNG, as newer Cairo reads them) are taken as ARGB32.
  CairoSurfacePtr converted(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(logo),
                                                       cairo_image_surface_get_height(logo)));
  cairo_t* cr = cairo_create(converted.get());
  cairo_set_source_surface(cr, logo, 0, 0);
  // SOURCE replaces the pixels, alpha included, instead of blending over them.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  // Cairo keeps the first error in the context, so this one check covers every step above, but it
  // has to come before the context is destroyed. On failure the painter has no logo.
  const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  if (drawn) {
    _logo = std::move(converted);
  }
}

}  // namespace tilvesen
