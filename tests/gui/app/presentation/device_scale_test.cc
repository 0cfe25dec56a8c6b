// Run with GDK_SCALE=2: the app's own screens in a window of two device pixels per unit.
#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/gobject_ptr.h"
#include "gui/app/presentation/theme_css.h"
#include "gui/app/presentation/widget_tree.h"
#include "l10n/app_localizations.h"
#include "src/core/app_theme.h"
#include "src/presentation/loading_view.h"
#include "src/presentation/robot_mascot/robot_mascot.h"
#include "src/presentation/robot_mascot/robot_painter.h"
#include "support/gtk_test_support.h"

namespace tilvesen {
namespace {

using testing::ShownWindow;

// What the X server shows of a window, in its device pixels, once it has been drawn.
engine::GObjectPtr<GdkPixbuf> windowPixels(GtkWindow* window) {
  GtkWidget* widget = GTK_WIDGET(window);
  // Two frames drawn after the window came up, so that nothing is pending.
  GdkFrameClock* clock = gtk_widget_get_frame_clock(widget);
  const gint64 start = clock != nullptr ? gdk_frame_clock_get_frame_counter(clock) : 0;
  gtk_widget_queue_draw(widget);
  testing::iterateUntil([&] { return clock == nullptr || gdk_frame_clock_get_frame_counter(clock) >= start + 2; });
  gdk_display_sync(gtk_widget_get_display(widget));
  GdkWindow* surface = gtk_widget_get_window(widget);
  return engine::GObjectPtr<GdkPixbuf>(gdk_pixbuf_get_from_window(surface, 0, 0, gdk_window_get_width(surface),
                                                                  gdk_window_get_height(surface)));
}

// The logo as the mascot takes it: premultiplied ARGB.
cairo_surface_t* logoImage(GdkPixbuf* logo) {
  cairo_surface_t* image =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, gdk_pixbuf_get_width(logo), gdk_pixbuf_get_height(logo));
  cairo_t* cr = cairo_create(image);
  gdk_cairo_set_source_pixbuf(cr, logo, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  return image;
}

// The loading view at scale 2: the window shows the mascot, logo and all, exactly as the painter
// draws it at two pixels per unit, not a picture of one pixel per unit enlarged. Every opaque
// pixel of the painter's own frame is compared, the chest's on their own.
TEST(DeviceScale, LoadingViewDrawsTheMascotAndLogoAtTheDeviceScale) {
  testing::ThemeCss css(AppTheme::of(Brightness::light, false));
  GtkWidget* view = LoadingView::create(Brightness::light, lookupAppLocalizations("en"), [] {});
  GtkWidget* mascot = testing::firstChild(view);
  RobotMascot::hold(mascot, 0.0);
  GError* error = nullptr;
  const engine::GObjectPtr<GdkPixbuf> logo(gdk_pixbuf_new_from_file(TILVESEN_LOGO_PATH, &error));
  ASSERT_TRUE(logo) << error->message;
  RobotMascot::setLogo(mascot, logo.get());
  ShownWindow shown(view, 700, 500);
  ASSERT_EQ(gtk_widget_get_scale_factor(view), 2) << "run with GDK_SCALE=2";
  const engine::GObjectPtr<GdkPixbuf> pixels = windowPixels(shown.window());
  ASSERT_TRUE(pixels);
  ASSERT_EQ(gdk_pixbuf_get_width(pixels.get()), 1400);
  gdk_pixbuf_save(pixels.get(), testing::screenshotPath("loading_scale_2").c_str(), "png", nullptr, nullptr);

  GtkAllocation at;
  gtk_widget_get_allocation(mascot, &at);
  const double size = LoadingView::mascotWidth(700, 500);
  ASSERT_EQ(size, 330);
  RobotPainter painter;
  cairo_surface_t* image = logoImage(logo.get());
  painter.setLogo(image);
  cairo_surface_destroy(image);
  cairo_surface_t* expected = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 660, 572);
  cairo_surface_set_device_scale(expected, 2, 2);
  cairo_t* cr = cairo_create(expected);
  painter.paint(cr, size, 0.0);
  cairo_destroy(cr);
  cairo_surface_flush(expected);

  const guchar* shownData = gdk_pixbuf_read_pixels(pixels.get());
  const int shownStride = gdk_pixbuf_get_rowstride(pixels.get());
  const int channels = gdk_pixbuf_get_n_channels(pixels.get());
  const unsigned char* expectedData = cairo_image_surface_get_data(expected);
  const int expectedStride = cairo_image_surface_get_stride(expected);
  int compared = 0;
  int differing = 0;
  int chestCompared = 0;
  int chestDiffering = 0;
  for (int y = 0; y < 572; ++y) {
    for (int x = 0; x < 660; ++x) {
      uint32_t want = 0;
      std::memcpy(&want, expectedData + y * expectedStride + x * 4, 4);
      if ((want >> 24) != 0xFF) {
        continue;
      }
      const guchar* got = shownData + (2 * at.y + y) * shownStride + (2 * at.x + x) * channels;
      const bool differs = std::abs(got[0] - static_cast<int>((want >> 16) & 0xFF)) > 2 ||
                           std::abs(got[1] - static_cast<int>((want >> 8) & 0xFF)) > 2 ||
                           std::abs(got[2] - static_cast<int>(want & 0xFF)) > 2;
      ++compared;
      differing += differs;
      // The chest's plate, 15.6 units around (150, 139), at 2.2 pixels per unit.
      const double dx = x - 150 * 2.2;
      const double dy = y - 139 * 2.2;
      if (dx * dx + dy * dy < (15.6 * 2.2) * (15.6 * 2.2)) {
        ++chestCompared;
        chestDiffering += differs;
      }
    }
  }
  cairo_surface_destroy(expected);
  EXPECT_GT(compared, 50000);
  EXPECT_GT(chestCompared, 3000);
  EXPECT_EQ(differing, 0) << "of " << compared;
  EXPECT_EQ(chestDiffering, 0) << "of " << chestCompared;
}

}  // namespace
}  // namespace tilvesen
