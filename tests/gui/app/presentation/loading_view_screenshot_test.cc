#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/gtk_test_support.h"
#include "engine/gobject_ptr.h"
#include "gui/app/presentation/theme_css.h"
#include "gui/app/presentation/widget_tree.h"
#include "l10n/app_localizations.h"
#include "src/core/app_theme.h"
#include "src/presentation/robot_mascot/robot_mascot.h"
#include "src/presentation/robot_mascot/robot_motion.h"
#include "src/presentation/loading_view.h"

namespace tilvesen {
namespace {

using testing::Rendered;
using testing::ShownWindow;

struct ShotCase {
  Brightness brightness;
  const char* name;
  double phase;
  bool eyesOpen;
};

class LoadingViewScreenshotsTest : public ::testing::TestWithParam<ShotCase> {};

// The loading view in the app's window at a held phase: the mascot in the view shows that frame
// (its eyes open or shut), and the picture is kept for people to look at.
TEST_P(LoadingViewScreenshotsTest, ShowsTheHeldFrame) {
  const ShotCase& c = GetParam();
  testing::ThemeCss css(AppTheme::of(c.brightness, false));
  GtkWidget* view = LoadingView::create(c.brightness, lookupAppLocalizations("en"), [] {});
  GtkWidget* mascot = testing::firstChild(view);
  RobotMascot::hold(mascot, c.phase);
  GError* error = nullptr;
  const engine::GObjectPtr<GdkPixbuf> logo(gdk_pixbuf_new_from_file(TILVESEN_LOGO_PATH, &error));
  ASSERT_TRUE(logo) << error->message;
  RobotMascot::setLogo(mascot, logo.get());
  ShownWindow shown(view, 1280, 720);
  Rendered pixels(view);
  ASSERT_EQ(pixels.width(), 1280);
  EXPECT_TRUE(pixels.savePng(testing::screenshotPath(std::string("loading_") + c.name)));

  // A point 6 units above an eye's centre, through the robot's bob and head turn, then placed
  // where the view put the 330-unit-wide mascot.
  const RobotMotion m = RobotMotion::at(c.phase);
  cairo_matrix_t head;
  cairo_matrix_init_translate(&head, (1280 - 330) / 2.0, (720 - 286) / 2.0);
  cairo_matrix_scale(&head, 1.1, 1.1);
  cairo_matrix_translate(&head, 0, m.bob);
  cairo_matrix_translate(&head, 150, 112);
  cairo_matrix_rotate(&head, m.headTilt);
  cairo_matrix_translate(&head, -150, -112);
  double x = 130 + m.gaze;
  double y = 71 - 6;
  cairo_matrix_transform_point(&head, &x, &y);
  const uint32_t p = pixels.pixel(static_cast<int>(x), static_cast<int>(y));
  EXPECT_EQ(p == 0xFF6FE8EAu, c.eyesOpen) << std::hex << p;
}

INSTANTIATE_TEST_SUITE_P(Frames, LoadingViewScreenshotsTest,
                         ::testing::Values(ShotCase{Brightness::light, "light_0", 0.0, true},
                                           ShotCase{Brightness::light, "light_0_15", 0.15, true},
                                           ShotCase{Brightness::light, "light_0_433", 0.433, false},
                                           ShotCase{Brightness::dark, "dark_0", 0.0, true},
                                           ShotCase{Brightness::dark, "dark_0_15", 0.15, true},
                                           ShotCase{Brightness::dark, "dark_0_433", 0.433, false}),
                         [](const ::testing::TestParamInfo<ShotCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tilvesen
