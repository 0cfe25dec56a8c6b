/*
 * Tests the mascot's animation and the loading view around it on real GTK windows, against the
 * running frame clock. The tests set GTK's animation setting through Animations where it matters,
 * show a widget in a ShownWindow, and turn the main loop with iterateUntil() or runFor() until the
 * state they want is reached. Waves are counted by callbacks that write to locals of the test,
 * while phase and ticking are read from the mascot itself. Layout and colours are checked from
 * allocations and from pixels rendered out of the widget. The setting belongs to the whole
 * process, so it has to be put back after each test that changes it.
 */
#include "src/presentation/robot_mascot/robot_mascot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "support/gtk_test_support.h"
#include "gui/app/presentation/widget_tree.h"
#include "l10n/app_localizations.h"
#include "src/presentation/loading_view.h"

namespace tilvesen {
namespace {

using testing::boundsIn;
using testing::childrenOf;
using testing::firstChild;
using testing::iterateUntil;
using testing::Rendered;
using testing::ShownWindow;

// Sets the desktop's animation setting for one test and puts it back.
class Animations {
 public:
  // The old value is read before the new one is set; the other way round, the destructor would
  // restore the test's own value.
  explicit Animations(bool enabled) : _settings(gtk_settings_get_default()) {
    g_object_get(_settings, "gtk-enable-animations", &_before, nullptr);
    set(enabled);
  }
  ~Animations() { set(_before); }
  // Also called in the middle of a test, to switch the setting under a mascot that is already on
  // screen.
  void set(bool enabled) { g_object_set(_settings, "gtk-enable-animations", enabled ? TRUE : FALSE, nullptr); }

 private:
  // The default settings object belongs to GTK, so it is not released here.
  GtkSettings* _settings;
  gboolean _before = TRUE;
};

bool spinning(GtkWidget* spinner) {
  gboolean active = FALSE;
  g_object_get(spinner, "active", &active, nullptr);
  return active;
}

// Turns the main loop for the whole duration, so that timers and frames due in that time get to
// run. The limit handed to iterateUntil() lies a second beyond the deadline, for example 1600 ms
// for a run of 600 ms, so it is the clock that ends the wait.
void runFor(std::chrono::milliseconds duration) {
  const auto end = std::chrono::steady_clock::now() + duration;
  iterateUntil([&] { return std::chrono::steady_clock::now() >= end; }, static_cast<int>(duration.count()) + 1000);
}

TEST(RobotMascot, WavesOnceAtTheFirstPhasePast004AndNeverAgain) {
  Animations animations(true);
  int waves = 0;
  double phaseAtWave = -1;
  // Declared ahead of create() because the wave callback captures it by reference and reads the
  // phase through it; by the time the wave comes, it has been assigned.
  GtkWidget* mascot = nullptr;
  mascot = RobotMascot::create(
      200,
      [&] {
        ++waves;
        phaseAtWave = RobotMascot::phase(mascot);
      },
      nullptr);
  const auto shownAt = std::chrono::steady_clock::now();
  ShownWindow shown(mascot, 200, 174);
  ASSERT_TRUE(iterateUntil([&] { return waves > 0; }, 3000));
  const auto waitedMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - shownAt).count();
  EXPECT_GE(phaseAtWave, RobotMascot::kWavePhase);
  // The wave comes on a frame, so its phase may lie somewhat past kWavePhase; the upper bound
  // still ties it to the start of the loop.
  EXPECT_LT(phaseAtWave, 0.1);
  // Timed from just before the window is shown, so a wave fired on the first frame instead of at
  // its phase would tend to come too early for this.
  EXPECT_GE(waitedMs, 200);
  EXPECT_TRUE(RobotMascot::isTicking(mascot));
  // Through the end of the loop and into the next one: the painted wave repeats, onWave does not.
  double previous = RobotMascot::phase(mascot);
  bool wrapped = false;
  // A phase lower than the one before means that the loop has started over. Waiting on until 0.1
  // in the new loop carries the mascot past the wave's phase a second time, so a repeated callback
  // would be counted.
  iterateUntil(
      [&] {
        const double now = RobotMascot::phase(mascot);
        wrapped = wrapped || now < previous;
        previous = now;
        return wrapped && now > 0.1;
      },
      9000);
  EXPECT_TRUE(wrapped);
  EXPECT_EQ(waves, 1);
}

// The inner block destroys the window before the wave is due. The counter lives outside it, so a
// callback that came late could still be counted during the run that follows.
TEST(RobotMascot, RemovedBeforeTheWaveNeverWaves) {
  Animations animations(true);
  int waves = 0;
  {
    GtkWidget* mascot = RobotMascot::create(
        200, [&] { ++waves; }, nullptr);
    ShownWindow shown(mascot, 200, 174);
    EXPECT_LT(RobotMascot::phase(mascot), RobotMascot::kWavePhase);
  }
  runFor(std::chrono::milliseconds(600));
  EXPECT_EQ(waves, 0);
}

TEST(RobotMascot, SizeZeroPaintsNothingAndStillWaves) {
  Animations animations(true);
  int waves = 0;
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* mascot = RobotMascot::create(
      0, [&] { ++waves; }, nullptr);
  // Packed without expanding, so the mascot's height comes from its own request and not from the
  // window; the vertical box still gives it the full width of 100.
  gtk_box_pack_start(GTK_BOX(box), mascot, FALSE, TRUE, 0);
  ShownWindow shown(box, 100, 100);
  // It asks for no room; GTK 3 still gives every widget at least one pixel, where it paints nothing.
  int natural = -1;
  gtk_widget_get_preferred_height(mascot, nullptr, &natural);
  EXPECT_EQ(natural, 0);
  EXPECT_EQ(gtk_widget_get_allocated_height(mascot), 1);
  Rendered pixels(mascot);
  ASSERT_EQ(pixels.width(), 100);
  for (int x = 0; x < pixels.width(); ++x) {
    // Zero in all four channels is a fully transparent pixel.
    EXPECT_EQ(pixels.pixel(x, 0), 0u) << x;
  }
  EXPECT_TRUE(iterateUntil([&] { return waves == 1; }, 3000));
}

TEST(RobotMascot, AnimationsOffHoldTheStillPoseAndWaveOnceAfterTheFirstFrame) {
  Animations animations(false);
  int waves = 0;
  GtkWidget* mascot = RobotMascot::create(
      300, [&] { ++waves; }, nullptr);
  ShownWindow shown(mascot, 300, 260);
  EXPECT_TRUE(iterateUntil([&] { return waves == 1; }, 2000));
  EXPECT_FALSE(RobotMascot::isTicking(mascot));
  EXPECT_EQ(RobotMascot::phase(mascot), 0.0);
  // The still pose: eyes wide open at phase 0.
  Rendered pixels(mascot);
  // At width 300 one unit of the drawing is one pixel, so this point lies 6 units above the centre
  // of an eye at (130, 71), where only an open eye has this colour.
  EXPECT_EQ(pixels.pixel(131, 65), 0xFF6FE8EAu);

  // Followed live: on again, it runs; off again, it stops at 0 and does not wave a second time.
  animations.set(true);
  // Checked without turning the main loop in between: the mascot must react within the settings
  // change itself.
  EXPECT_TRUE(RobotMascot::isTicking(mascot));
  EXPECT_TRUE(iterateUntil([&] { return RobotMascot::phase(mascot) > 0.05; }, 3000));
  animations.set(false);
  EXPECT_FALSE(RobotMascot::isTicking(mascot));
  EXPECT_EQ(RobotMascot::phase(mascot), 0.0);
  // Time for a second wave to show up, if stopping at phase 0 were taken for a new first frame.
  runFor(std::chrono::milliseconds(300));
  EXPECT_EQ(waves, 1);
}

TEST(RobotMascot, NothingTicksWhileItsWindowIsHidden) {
  Animations animations(true);
  GtkWidget* mascot = RobotMascot::create(
      200, [] {}, nullptr);
  ShownWindow shown(mascot, 200, 174);
  EXPECT_TRUE(RobotMascot::isTicking(mascot));
  gtk_widget_set_visible(GTK_WIDGET(shown.window()), FALSE);
  EXPECT_FALSE(RobotMascot::isTicking(mascot));
  // The phase must stand still while hidden, not merely go unpainted, so it is compared after 200
  // ms of running main loop.
  const double held = RobotMascot::phase(mascot);
  runFor(std::chrono::milliseconds(200));
  EXPECT_EQ(RobotMascot::phase(mascot), held);
  gtk_widget_set_visible(GTK_WIDGET(shown.window()), TRUE);
  EXPECT_TRUE(RobotMascot::isTicking(mascot));
}

// A size for the view and the mascot width expected in it, where 0 means that no mascot is drawn.
struct AreaCase {
  int width;
  int height;
  int mascotWidth;
};

class LoadingViewLayoutTest : public ::testing::TestWithParam<AreaCase> {};

TEST_P(LoadingViewLayoutTest, MascotCentredAndSpinnerAboveTheBottom) {
  Animations animations(false);
  const AreaCase& c = GetParam();
  GtkWidget* view = LoadingView::create(Brightness::light, lookupAppLocalizations("en"), [] {});
  ShownWindow shown(view, c.width, c.height);
  GtkWidget* mascot = nullptr;
  GtkWidget* spinner = nullptr;
  // The conditional picks which of the two variables is assigned, so the order of the view's
  // children does not matter.
  for (GtkWidget* child : childrenOf(view)) {
    (GTK_IS_SPINNER(child) ? spinner : mascot) = child;
  }
  ASSERT_NE(mascot, nullptr);
  ASSERT_NE(spinner, nullptr);
  // The width it is drawn at; GTK 3 allocates at least one pixel even to a mascot of width 0.
  int natural = -1;
  gtk_widget_get_preferred_width(mascot, nullptr, &natural);
  EXPECT_EQ(natural, c.mascotWidth);
  EXPECT_EQ(gtk_widget_get_allocated_width(mascot), std::max(c.mascotWidth, 1));
  auto bounds = boundsIn(mascot, view);
  ASSERT_TRUE(bounds);
  // One pixel of tolerance covers odd remainders and the one-pixel allocation of a mascot of width
  // 0. In a view 400 wide, a mascot of 134 starts at 133 and has its centre at 200.
  EXPECT_NEAR(bounds->x + bounds->width / 2.0, c.width / 2.0, 1.0);
  EXPECT_NEAR(bounds->y + bounds->height / 2.0, c.height / 2.0, 1.0);
  bounds = boundsIn(spinner, view);
  ASSERT_TRUE(bounds);
  // The spinner's lower edge stays 40 above the bottom at each size: at 260 in a view 300 high.
  EXPECT_EQ(bounds->y + bounds->height, c.height - 40);
  EXPECT_NEAR(bounds->x + bounds->width / 2.0, c.width / 2.0, 1.0);
}

// Beneath the browser the home screen keeps the view unmapped; an unseen spinner would keep the
// frame clock ticking.
TEST(LoadingViewTest, SpinnerTurnsOnlyWhileTheViewIsMapped) {
  GtkWidget* view = LoadingView::create(Brightness::light, lookupAppLocalizations("en"), [] {});
  ShownWindow shown(view, 400, 300);
  GtkWidget* spinner = nullptr;
  for (GtkWidget* child : childrenOf(view)) {
    if (GTK_IS_SPINNER(child)) {
      spinner = child;
    }
  }
  ASSERT_NE(spinner, nullptr);
  ASSERT_TRUE(iterateUntil([&] { return gtk_widget_get_mapped(view); }, 3000));
  EXPECT_TRUE(spinning(spinner));
  // Unmaps the view while its own visible flag stays set, so a spinner that followed that flag
  // alone would go on turning.
  gtk_widget_set_child_visible(view, FALSE);
  EXPECT_FALSE(gtk_widget_get_mapped(view));
  EXPECT_FALSE(spinning(spinner));
  gtk_widget_set_child_visible(view, TRUE);
  ASSERT_TRUE(iterateUntil([&] { return gtk_widget_get_mapped(view); }, 3000));
  EXPECT_TRUE(spinning(spinner));
}

INSTANTIATE_TEST_SUITE_P(Areas, LoadingViewLayoutTest,
                         ::testing::Values(AreaCase{400, 300, 134}, AreaCase{1280, 800, 330}, AreaCase{1280, 180, 0}));

// Expected colours as 0xAARRGGBB, for the top row, the middle of the right edge and the bottom
// row.
struct GradientCase {
  Brightness brightness;
  uint32_t top;
  uint32_t middle;
  uint32_t bottom;
};

class LoadingViewGradientTest : public ::testing::TestWithParam<GradientCase> {};

// Edge to edge and top to bottom, and again after the window is resized: the background is made
// for the size it is drawn at.
TEST_P(LoadingViewGradientTest, PaintsTheBackgroundEdgeToEdge) {
  const GradientCase& c = GetParam();
  Animations animations(false);
  GtkWidget* view = LoadingView::create(c.brightness, lookupAppLocalizations("tr"), [] {});
  ShownWindow shown(view, 600, 500);
  // Compares blue, green and red in turn and allows each to be off by 3, so 0x7F matches 0x82 but
  // not 0x83. The first colour, the rendered one, must also be fully opaque.
  auto near = [](uint32_t a, uint32_t b) {
    for (int shift = 0; shift <= 16; shift += 8) {
      if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 3) {
        return false;
      }
    }
    return (a >> 24) == 0xFF;
  };
  // The first size is the one the window opened with; the second is narrower and taller, so a
  // background kept from the first would not fit it.
  for (const auto& [width, height] : {std::pair{600, 500}, std::pair{420, 760}}) {
    gtk_window_resize(shown.window(), width, height);
    // A resize is only a request, so the pixels are read once the view has really been given the
    // new size.
    ASSERT_TRUE(iterateUntil(
        [&] {
          return gtk_widget_get_allocated_width(view) == width && gtk_widget_get_allocated_height(view) == height;
        },
        3000));
    Rendered pixels(view);
    EXPECT_TRUE(near(pixels.pixel(3, 0), c.top)) << std::hex << pixels.pixel(3, 0);
    EXPECT_TRUE(near(pixels.pixel(width - 1, height / 2), c.middle)) << std::hex << pixels.pixel(width - 1, height / 2);
    EXPECT_TRUE(near(pixels.pixel(width - 4, height - 1), c.bottom)) << std::hex << pixels.pixel(width - 4, height - 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Brightnesses, LoadingViewGradientTest,
                         ::testing::Values(GradientCase{Brightness::light, 0xFF7FC6D8, 0xFF8CAFDC, 0xFFA59DE2},
                                           GradientCase{Brightness::dark, 0xFF2F6F8C, 0xFF3E5C9C, 0xFF5A4FA0}));

TEST(LoadingView, ThemeChangeRepaintsWithoutRestartingTheMascot) {
  Animations animations(true);
  int waves = 0;
  GtkWidget* view = LoadingView::create(Brightness::light, lookupAppLocalizations("tr"), [&] { ++waves; });
  GtkWidget* mascot = firstChild(view);
  ShownWindow shown(view, 600, 500);
  ASSERT_TRUE(iterateUntil([&] { return waves == 1; }, 3000));
  LoadingView::update(view, Brightness::dark, lookupAppLocalizations("en"));
  iterateUntil([] { return false; }, 100);
  EXPECT_EQ(firstChild(view), mascot);
  EXPECT_TRUE(RobotMascot::isTicking(mascot));
  // A mascot started afresh would be back near phase 0 after these 100 ms, so a phase beyond the
  // wave shows that it ran on.
  EXPECT_GT(RobotMascot::phase(mascot), RobotMascot::kWavePhase);
  Rendered pixels(view);
  const uint32_t top = pixels.pixel(3, 0);
  // The dark gradient's first colour, 0xFF2F6F8C, within rounding.
  EXPECT_NEAR(static_cast<int>((top >> 16) & 0xFF), 0x2F, 3);
  EXPECT_NEAR(static_cast<int>(top & 0xFF), 0x8C, 3);
  EXPECT_EQ(waves, 1);
}

// Its name is an alert's, read out on each change: a rebuild in the same language is none.
TEST(LoadingView, IsRenamedOnlyWhenItsLanguageChanges) {
  GtkWidget* view = LoadingView::create(Brightness::light, lookupAppLocalizations("tr"), [] {});
  ShownWindow shown(view, 600, 500);
  AtkObject* accessible = gtk_widget_get_accessible(view);
  int renamed = 0;
  // Connected once the view is shown, so its first naming is not counted. The swapped form passes
  // the counter as the first argument, which is why the lambda takes only that.
  const gulong handler = g_signal_connect_swapped(accessible, "notify::accessible-name",
                                                  G_CALLBACK(+[](int* count) { ++*count; }), &renamed);
  LoadingView::update(view, Brightness::light, lookupAppLocalizations("tr"));
  LoadingView::update(view, Brightness::dark, lookupAppLocalizations("tr"));
  EXPECT_EQ(renamed, 0);
  LoadingView::update(view, Brightness::dark, lookupAppLocalizations("en"));
  EXPECT_EQ(renamed, 1);
  EXPECT_STREQ(atk_object_get_name(accessible), "Tilvesen is loading");
  // The counter is destroyed before the window, so the handler has to go first, or a late
  // notification would write to a dead local.
  g_signal_handler_disconnect(accessible, handler);
}

TEST(LoadingView, GoesOnWavingThroughItsMascotAndStopsTickingWhenRemoved) {
  Animations animations(true);
  int waves = 0;
  GtkWidget* mascot = nullptr;
  {
    GtkWidget* view = LoadingView::create(Brightness::dark, lookupAppLocalizations("ar"), [&] { ++waves; });
    mascot = firstChild(view);
    // GObject sets the variable to null when the mascot goes away, so the last check can tell
    // without touching a freed widget. The variable is declared outside the block because it must
    // outlive the mascot.
    g_object_add_weak_pointer(G_OBJECT(mascot), reinterpret_cast<gpointer*>(&mascot));
    ShownWindow shown(view, 800, 600);
    EXPECT_TRUE(iterateUntil([&] { return waves == 1; }, 3000));
    EXPECT_TRUE(RobotMascot::isTicking(mascot));
  }
  // The window and the view are gone, and the mascot with them.
  EXPECT_EQ(mascot, nullptr);
}

}  // namespace
}  // namespace tilvesen
