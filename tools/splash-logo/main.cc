// Draws the service's logo, the picture in the mascot's chest, as "splash_logo.png".
//
// The image is 1152 pixels square (twice the 576 of the design, for sharp high-density screens).
// Only the rectangle (104, 206)-(1048, 946) is shown, the region the mascot samples; the logo fills
// it and leaves the rest transparent.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace {

constexpr int kSize = 1152;
constexpr double kLeft = 104, kTop = 206, kRight = 1048, kBottom = 946;
constexpr double kPi = 3.14159265358979323846;

void rgb(cairo_t* cr, unsigned rgb, double alpha = 1.0) {
  cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha);
}

void roundedRect(cairo_t* cr, double x0, double y0, double x1, double y1, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x1 - r, y0 + r, r, -kPi / 2, 0);
  cairo_arc(cr, x1 - r, y1 - r, r, 0, kPi / 2);
  cairo_arc(cr, x0 + r, y1 - r, r, kPi / 2, kPi);
  cairo_arc(cr, x0 + r, y0 + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tilvesen-make-splash-logo OUTPUT.png\n");
    return 2;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
  cairo_t* cr = cairo_create(surface);

  // The badge: the brand's blue, lighter towards the top left.
  roundedRect(cr, kLeft, kTop, kRight, kBottom, 170);
  cairo_pattern_t* badge = cairo_pattern_create_linear(kLeft, kTop, kRight, kBottom);
  cairo_pattern_add_color_stop_rgb(badge, 0, 0x34 / 255.0, 0x5F / 255.0, 0xD6 / 255.0);
  cairo_pattern_add_color_stop_rgb(badge, 1, 0x21 / 255.0, 0x40 / 255.0, 0x9A / 255.0);
  cairo_set_source(cr, badge);
  cairo_fill(cr);
  cairo_pattern_destroy(badge);

  // A lower-case "t": stem, crossbar and a foot that turns to the right.
  rgb(cr, 0xFFFFFF);
  roundedRect(cr, 430, 300, 545, 720, 57);
  cairo_rectangle(cr, 430, 400, 115, 301);
  cairo_fill(cr);
  roundedRect(cr, 320, 430, 700, 535, 52);
  cairo_fill(cr);
  cairo_new_path(cr);
  cairo_arc_negative(cr, 650, 700, 220, kPi, kPi / 2);
  cairo_line_to(cr, 650, 805);
  cairo_arc(cr, 650, 700, 105, kPi / 2, kPi);
  cairo_close_path(cr);
  cairo_fill(cr);
  // The foot's rounded end.
  cairo_arc(cr, 650, 862.5, 57.5, 0, 2 * kPi);
  cairo_fill(cr);

  // A signal above the crossbar's end: a dot and two arcs in the mascot's teal.
  rgb(cr, 0x4FE3E8);
  cairo_arc(cr, 805, 430, 48, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_set_line_width(cr, 46);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (double radius : {118.0, 190.0}) {
    cairo_new_path(cr);
    cairo_arc(cr, 805, 430, radius, -kPi / 2 + 0.15, -0.15);
    cairo_stroke(cr);
  }

  cairo_destroy(cr);
  const cairo_status_t status = cairo_surface_write_to_png(surface, argv[1]);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "tilvesen-make-splash-logo: %s\n", cairo_status_to_string(status));
    return 1;
  }
  return 0;
}
