#include "src/presentation/robot_mascot/robot_painter.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>

#include "support/temp_folder.h"

namespace tilvesen {
namespace {

// One frame on a transparent canvas of at least 300 x 260 px, where at 300 px a design unit is one
// pixel (times `scale`).
class Frame {
 public:
  Frame(RobotPainter& painter, double phase, double width = 300, double scale = 1)
      : _scale(scale),
        _surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32,
                                            static_cast<int>(std::ceil(std::max(300.0, width) * scale)),
                                            static_cast<int>(std::ceil(std::max(260.0, width * 13 / 15) * scale)))) {
    cairo_surface_set_device_scale(_surface, scale, scale);
    cairo_t* cr = cairo_create(_surface);
    painter.paint(cr, width, phase);
    cairo_destroy(cr);
    cairo_surface_flush(_surface);
  }
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
  ~Frame() { cairo_surface_destroy(_surface); }

  // The premultiplied ARGB pixel at design point (x, y).
  uint32_t at(double x, double y) const {
    return pixel(static_cast<int>(std::floor(x * _scale)), static_cast<int>(std::floor(y * _scale)));
  }
  // The premultiplied ARGB pixel at device pixel (px, py).
  uint32_t pixel(int px, int py) const {
    uint32_t value = 0;
    std::memcpy(&value, cairo_image_surface_get_data(_surface) + py * cairo_image_surface_get_stride(_surface) + px * 4,
                4);
    return value;
  }
  bool empty() const {
    const int stride = cairo_image_surface_get_stride(_surface);
    const unsigned char* data = cairo_image_surface_get_data(_surface);
    for (int i = 0; i < stride * cairo_image_surface_get_height(_surface); ++i) {
      if (data[i] != 0) return false;
    }
    return true;
  }

 private:
  double _scale;
  cairo_surface_t* _surface;
};

// Where a point of the head lands: the robot bobs, and the head turns about the top of the neck.
void headPoint(double t, double& x, double& y) {
  const RobotMotion m = RobotMotion::at(t);
  cairo_matrix_t matrix;
  cairo_matrix_init_translate(&matrix, 0, m.bob);
  cairo_matrix_translate(&matrix, 150, 112);
  cairo_matrix_rotate(&matrix, m.headTilt);
  cairo_matrix_translate(&matrix, -150, -112);
  cairo_matrix_transform_point(&matrix, &x, &y);
}

constexpr uint32_t kEye = 0xFF6FE8EA;

struct EyeCase {
  double phase;
  double offset;  // design units above the eye's centre
  bool eyeColour;
};

class EyePixelsTest : public ::testing::TestWithParam<EyeCase> {};

TEST_P(EyePixelsTest, EyesOpenAtZeroAndClosedAt0433) {
  RobotPainter painter;
  const EyeCase& c = GetParam();
  const RobotMotion m = RobotMotion::at(c.phase);
  Frame frame(painter, c.phase);
  for (double x0 : {130.0, 170.0}) {
    double x = x0 + m.gaze;
    double y = 71 - c.offset;
    headPoint(c.phase, x, y);
    EXPECT_EQ(frame.at(x, y) == kEye, c.eyeColour) << std::hex << frame.at(x, y) << " at " << x << "," << y;
  }
}

INSTANTIATE_TEST_SUITE_P(Phases, EyePixelsTest,
                         ::testing::Values(EyeCase{0, 0, true}, EyeCase{0, 7, true}, EyeCase{0.433, 0, true},
                                           EyeCase{0.433, 5, false}, EyeCase{0.433, -5, false}));

TEST(RobotPainter, WavingHandIsRaisedAt015AndDownAtZero) {
  RobotPainter painter;
  auto hand = [](double t, double& x, double& y) {
    const RobotMotion m = RobotMotion::at(t);
    const double angle = -m.wavingArmAngle();
    x = 182 - 37 * std::sin(angle);
    y = 129 + 37 * std::cos(angle) + m.bob;
  };
  double x = 0, y = 0;
  hand(0.15, x, y);
  Frame waving(painter, 0.15);
  Frame still(painter, 0);
  EXPECT_GT(waving.at(x, y) >> 24, 0xF0u);
  // The same spot at rest holds only the faint halo.
  EXPECT_LT(still.at(x, y) >> 24, 0x80u);
  hand(0, x, y);
  EXPECT_GT(still.at(x, y) >> 24, 0xF0u);
}

// A logo whose useful region is red and whose surround is green: only red reaches the chest.
cairo_surface_t* testLogo(int width) {
  cairo_surface_t* logo = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, width);
  cairo_t* cr = cairo_create(logo);
  cairo_set_source_rgb(cr, 0, 1, 0);
  cairo_paint(cr);
  const double k = width / 576.0;
  cairo_rectangle(cr, 52 * k, 103 * k, 472 * k, 370 * k);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_fill(cr);
  cairo_destroy(cr);
  return logo;
}

class LogoPixelsTest : public ::testing::TestWithParam<double> {};

TEST_P(LogoPixelsTest, ChestShowsTheSampledRegionInItsRectangle) {
  RobotPainter painter;
  cairo_surface_t* logo = testLogo(1152);
  painter.setLogo(logo);
  cairo_surface_destroy(logo);
  const double scale = GetParam();
  Frame frame(painter, 0, 300, scale);
  // Along the chest's middle row: red across about 22.67 units, white plate beyond, no green.
  int red = 0;
  int green = 0;
  for (double x = 134; x < 166; x += 1 / scale) {
    const uint32_t p = frame.at(x, 139.5);
    red += ((p >> 16) & 0xFF) > 0xF0 && ((p >> 8) & 0xFF) < 0x10;
    green += ((p >> 8) & 0xFF) > 0x80 && ((p >> 16) & 0xFF) < 0x40;
  }
  EXPECT_NEAR(red / scale, 22.67, 1.5);
  EXPECT_EQ(green, 0);
  EXPECT_EQ(frame.at(150 - 13.5, 139.5), 0xFFFFFFFFu);
}

INSTANTIATE_TEST_SUITE_P(DeviceScales, LogoPixelsTest, ::testing::Values(1.0, 2.0));

// A 200 px white logo with a black frame `line` pixels wide just inside the region the chest
// shows, written as a PNG and read back as the app's tools read theirs.
cairo_surface_t* framedLogo(const TempFolder& folder, double line) {
  const std::string path = (folder.path() / "framed.png").string();
  cairo_surface_t* drawn = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 200);
  cairo_t* cr = cairo_create(drawn);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  const LogoPlacement p = LogoPlacement::forImageWidth(200);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_rectangle(cr, p.sourceX, p.sourceY, p.sourceWidth, p.sourceHeight);
  cairo_rectangle(cr, p.sourceX + p.sourceWidth - line, p.sourceY + line, -(p.sourceWidth - 2 * line),
                  p.sourceHeight - 2 * line);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_write_to_png(drawn, path.c_str());
  cairo_surface_destroy(drawn);
  return cairo_image_surface_create_from_png(path.c_str());
}

struct ThinLineCase {
  double line;  // the frame's width in the image's pixels
  double width;
  double scale;
};

void PrintTo(const ThinLineCase& c, std::ostream* out) {
  *out << "frame" << c.line << "_width" << c.width << "_scale" << c.scale;
}

class LogoThinLinesTest : public ::testing::TestWithParam<ThinLineCase> {};

// Reduced many times over, a line is faint, but its ink must stay: along the middle half of each
// side, every spot has a pixel near the edge that is darker than white by at least half of the
// line's share of a pixel (the glint above takes a fifth from the top side).
TEST_P(LogoThinLinesTest, FrameShowsOnEverySide) {
  const ThinLineCase& c = GetParam();
  TempFolder folder;
  cairo_surface_t* logo = framedLogo(folder, c.line);
  ASSERT_EQ(cairo_surface_status(logo), CAIRO_STATUS_SUCCESS);
  RobotPainter painter;
  painter.setLogo(logo);
  cairo_surface_destroy(logo);
  Frame frame(painter, 0, c.width, c.scale);
  const LogoPlacement p = LogoPlacement::forImageWidth(200);
  const double unit = c.width / 300 * c.scale;  // device pixels per design unit
  const double left = p.destX * unit;
  const double right = (p.destX + p.destWidth) * unit;
  const double top = p.destY * unit;
  const double bottom = (p.destY + p.destHeight) * unit;
  const double share = c.line * p.destWidth * unit / p.sourceWidth;
  const auto visible = static_cast<unsigned>(std::lround(0xFF - 0.5 * 0xFF * std::min(share, 1.0)));
  auto lightness = [](uint32_t pixel) {
    return std::min({(pixel >> 16) & 0xFFu, (pixel >> 8) & 0xFFu, pixel & 0xFFu});
  };
  // The lightest of the darkest pixels found across an edge, along the middle half of its side.
  auto faintest = [&](bool vertical, double edge, double from, double to) {
    unsigned faint = 0;
    const int first = static_cast<int>(std::floor(from + (to - from) / 4));
    const int last = static_cast<int>(std::floor(to - (to - from) / 4));
    for (int along = first; along <= last; ++along) {
      unsigned darkest = 0xFF;
      for (int across = static_cast<int>(std::floor(edge - 1.5)); across <= static_cast<int>(std::floor(edge + 1.5));
           ++across) {
        darkest = std::min(darkest, lightness(vertical ? frame.pixel(across, along) : frame.pixel(along, across)));
      }
      faint = std::max(faint, darkest);
    }
    return faint;
  };
  EXPECT_LE(faintest(true, left, top, bottom), visible) << "left";
  EXPECT_LE(faintest(true, right, top, bottom), visible) << "right";
  EXPECT_LE(faintest(false, top, left, right), visible) << "top";
  EXPECT_LE(faintest(false, bottom, left, right), visible) << "bottom";
  // Inside the frame the logo is white again.
  EXPECT_EQ(lightness(frame.pixel(static_cast<int>((left + right) / 2), static_cast<int>((top + bottom) / 2))), 0xFFu);
}

INSTANTIATE_TEST_SUITE_P(SizesAndScales, LogoThinLinesTest,
                         ::testing::Values(ThinLineCase{1, 200, 1}, ThinLineCase{1, 264, 1}, ThinLineCase{1, 330, 1},
                                           ThinLineCase{1, 200, 2}, ThinLineCase{1, 330, 2}, ThinLineCase{2, 150, 1},
                                           ThinLineCase{2, 330, 1}, ThinLineCase{2, 330, 2}));

// The logo is reduced once per size and device scale, to the device pixels it covers, and kept
// while the robot moves.
TEST(RobotPainter, ReducesTheLogoOncePerSizeAndScale) {
  RobotPainter painter;
  cairo_surface_t* logo = testLogo(1152);
  painter.setLogo(logo);
  cairo_surface_destroy(logo);
  EXPECT_EQ(painter.reducedLogo(), nullptr);
  const LogoPlacement p = LogoPlacement::forImageWidth(1152);
  struct Size {
    double width;
    double scale;
  };
  for (const Size size : {Size{330, 1}, Size{330, 2}, Size{200, 2}}) {
    Frame first(painter, 0, size.width, size.scale);
    cairo_surface_t* reduced = painter.reducedLogo();
    ASSERT_NE(reduced, nullptr);
    const double unit = size.width / 300 * size.scale;
    EXPECT_EQ(cairo_image_surface_get_width(reduced), std::lround(p.destWidth * unit));
    EXPECT_EQ(cairo_image_surface_get_height(reduced), std::lround(p.destHeight * unit));
    double scaleX = 0;
    double scaleY = 0;
    cairo_surface_get_device_scale(reduced, &scaleX, &scaleY);
    EXPECT_EQ(scaleX, size.scale);
    EXPECT_EQ(scaleY, size.scale);
    // Bobbed up and down and waving, the same reduction.
    Frame second(painter, 0.15, size.width, size.scale);
    Frame third(painter, 0.6, size.width, size.scale);
    EXPECT_EQ(painter.reducedLogo(), reduced);
  }
}

TEST(RobotPainter, WithoutLogoTheChestIsTheWhitePlate) {
  RobotPainter painter;
  Frame frame(painter, 0);
  EXPECT_EQ(frame.at(150, 140), 0xFFFFFFFFu);
  EXPECT_EQ(frame.at(156, 146), 0xFFFFFFFFu);
}

TEST(RobotPainter, WidthZeroPaintsNothing) {
  RobotPainter painter;
  Frame frame(painter, 0.2, 0);
  EXPECT_TRUE(frame.empty());
}

TEST(RobotPainter, ScalesWithTheWidthItIsGiven) {
  RobotPainter painter;
  // At 150 px the eye's centre is at half the design coordinates.
  Frame frame(painter, 0, 150);
  const RobotMotion m = RobotMotion::at(0);
  EXPECT_EQ(frame.at((130 + m.gaze) / 2, 71 / 2.0), kEye);
  EXPECT_EQ(frame.at(200, 200) >> 24, 0u);  // beyond the 150 x 130 box
}

}  // namespace
}  // namespace tilvesen
