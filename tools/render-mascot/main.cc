// Renders one frame of the robot mascot to a PNG file, for designers and for screenshots.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "src/presentation/robot_mascot/background_gradient.h"
#include "src/presentation/robot_mascot/robot_painter.h"

namespace {

constexpr const char* kUsage =
    "usage: tilvesen-render-mascot --output FILE.png [--phase T] [--width W] [--scale S]\n"
    "                              [--background light|dark|none] [--logo PATH|none]\n"
    "  --phase T        the phase of the 6-second loop, 0 <= T < 1 (default 0)\n"
    "  --width W        the mascot's width in logical pixels, 1 to 4000 (default 330)\n"
    "  --scale S        device pixels per logical pixel, 1 to 4 (default 1)\n"
    "  --background B   the loading screen's gradient, light or dark, or none for transparent\n"
    "  --logo PATH      a PNG logo for the chest, or none (default)\n";

// Reads the whole text as one number between low and high, both included, or gives nothing. The
// copy is needed because strtod wants a terminating zero, which a string_view does not promise.
std::optional<double> number(std::string_view text, double low, double high) {
  const std::string owned(text);
  char* end = nullptr;
  const double value = std::strtod(owned.c_str(), &end);
  // strtod stops at the first character it cannot use, so "1.5x" leaves end before the end of the
  // text and is refused. It also accepts "nan" and "inf"; NaN would pass both range comparisons,
  // hence isfinite.
  if (owned.empty() || end != owned.c_str() + owned.size() || !std::isfinite(value) || value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

// Returns the exit status for wrong usage, so that main can end with "return fail(...)". A failed
// write of the image gives 1 instead.
int fail(const std::string& message) {
  std::fprintf(stderr, "tilvesen-render-mascot: %s\n%s", message.c_str(), kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  double phase = 0;
  double width = 330;
  double scale = 1;
  std::string background = "light";
  std::string logoPath = "none";
  std::string output;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    // Checked before a value is asked for, as help is the one option without one.
    if (option == "--help" || option == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (i + 1 >= argc) {
      return fail("missing value for " + std::string(option));
    }
    const std::string_view value = argv[++i];
    if (option == "--phase") {
      const auto parsed = number(value, 0, 1);
      // number() includes its upper bound, so 1 has to be refused here: the phase 1 lies outside
      // the loop's range.
      if (!parsed || *parsed >= 1) return fail("the phase must be a number from 0 up to 1");
      phase = *parsed;
    } else if (option == "--width") {
      const auto parsed = number(value, 1, 4000);
      if (!parsed) return fail("the width must be a number from 1 to 4000");
      width = *parsed;
    } else if (option == "--scale") {
      const auto parsed = number(value, 1, 4);
      if (!parsed) return fail("the scale must be a number from 1 to 4");
      scale = *parsed;
    } else if (option == "--background") {
      // Just these three words get through, so the drawing code below can treat whatever is
      // neither "none" nor "dark" as light.
      if (value != "light" && value != "dark" && value != "none") return fail("unknown background");
      background = value;
    } else if (option == "--logo") {
      logoPath = value;
    } else if (option == "--output") {
      output = value;
    } else {
      return fail("unknown option " + std::string(option));
    }
  }
  if (output.empty()) {
    return fail("--output is required");
  }

  tilvesen::RobotPainter painter;
  if (logoPath != "none") {
    cairo_surface_t* logo = cairo_image_surface_create_from_png(logoPath.c_str());
    // cairo reports a failed read through the status of the surface it returns, not through null,
    // and that surface has to be released as well.
    if (cairo_surface_status(logo) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(logo);
      return fail("cannot read the logo " + logoPath);
    }
    painter.setLogo(logo);
    // Gives up main's own reference. The painter draws later, so it depends on setLogo() having
    // taken one for itself.
    cairo_surface_destroy(logo);
  }

  // The picture is 15 wide to 13 high: a width of 330 gives 286. The pixel sizes are rounded up so
  // that no part of a pixel is cut off: at width 100 and scale 1 the height of 86.67 becomes 87.
  const double height = width * 13.0 / 15.0;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(std::ceil(width * scale)),
                                                        static_cast<int>(std::ceil(height * scale)));
  // From here on the drawing uses logical pixels, and cairo multiplies by the scale.
  cairo_surface_set_device_scale(surface, scale, scale);
  cairo_t* cr = cairo_create(surface);
  // A new ARGB32 surface starts fully transparent, so "none" needs no drawing.
  if (background != "none") {
    const auto gradient = tilvesen::BackgroundGradient::forBrightness(
        background == "dark" ? tilvesen::Brightness::dark : tilvesen::Brightness::light);
    // Both ends share the same x, so the colour changes from top to bottom only.
    cairo_pattern_t* fill = cairo_pattern_create_linear(width / 2, 0, width / 2, height);
    for (const auto& stop : gradient.stops) {
      // Red, green and blue are the three low bytes of argb, scaled to 0..1: 0xFF8000 gives 1.0,
      // 0.502 and 0. The alpha byte is not used, so the background is opaque.
      cairo_pattern_add_color_stop_rgb(fill, stop.offset, ((stop.argb >> 16) & 0xFF) / 255.0,
                                       ((stop.argb >> 8) & 0xFF) / 255.0, (stop.argb & 0xFF) / 255.0);
    }
    cairo_set_source(cr, fill);
    cairo_paint(cr);
    cairo_pattern_destroy(fill);
  }
  painter.paint(cr, width, phase);
  cairo_destroy(cr);
  // The status is kept in a variable so that the surface can be released before the result is
  // looked at, on both ways out.
  const cairo_status_t written = cairo_surface_write_to_png(surface, output.c_str());
  cairo_surface_destroy(surface);
  if (written != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "tilvesen-render-mascot: cannot write %s: %s\n", output.c_str(),
                 cairo_status_to_string(written));
    return 1;
  }
  return 0;
}
