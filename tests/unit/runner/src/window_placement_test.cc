/*
 * Checks how a saved window placement is fitted to the screens present, and how it is turned into
 * JSON text and back. At() and Sized() build both the inputs and the expected values, with and
 * without a position, and whole placements are compared.
 */
#include "src/window_placement.h"

#include <gtest/gtest.h>

namespace tilvesen::runner {
namespace {

WindowPlacement At(int x, int y, int width, int height, bool maximized = false) {
  WindowPlacement p;
  p.x = x;
  p.y = y;
  p.width = width;
  p.height = height;
  p.maximized = maximized;
  return p;
}

// Leaves x and y as a new placement has them, which stands for "no position"; At(0, 0, ...) would
// be a window in the corner.
WindowPlacement Sized(int width, int height) {
  WindowPlacement p;
  p.width = width;
  p.height = height;
  return p;
}

TEST(WindowPlacement, FitsTheScreensThereAre) {
  const std::vector<ScreenArea> one = {{0, 0, 1920, 1080}};
  // A laptop panel left of a larger monitor whose top is lower.
  const std::vector<ScreenArea> two = {{0, 200, 1366, 768}, {1366, 0, 2560, 1440}};
  struct Case {
    const char* name;
    WindowPlacement saved;
    std::vector<ScreenArea> screens;
    WindowPlacement expected;
  };
  // Pulled in: 1920 - 1280 = 640 and 1080 - 720 = 360 are the largest x and y that keep the window
  // on screen. With two monitors, the window at x 1200 covers 166 x 700 of the panel and 834 x 800
  // of the larger monitor, so it belongs to the latter and its x moves to 1366. A width of 20
  // replaces both sides with the default, the height of 5000 included.
  const std::vector<Case> cases = {
      {"on screen: unchanged", At(100, 50, 1280, 720), one, At(100, 50, 1280, 720)},
      {"maximised kept with its normal size", At(100, 50, 1280, 720, true), one, At(100, 50, 1280, 720, true)},
      {"hanging over the right edge: pulled in", At(1000, 900, 1280, 720), one, At(640, 360, 1280, 720)},
      {"larger than the screen: shrunk", At(-50, -50, 3000, 2000), one, At(0, 0, 1920, 1080)},
      {"on the monitor that is gone: size only", At(2000, 100, 1600, 1000), one, Sized(1600, 1000)},
      {"mostly on the second monitor", At(1200, 100, 1000, 800), two, At(1366, 100, 1000, 800)},
      {"above the laptop panel's top", At(100, 0, 800, 600), two, At(100, 200, 800, 600)},
      {"no position, too large: the largest screen", Sized(3000, 2000), two, Sized(2560, 1440)},
      {"too small to use: the default size", At(10, 10, 20, 5000), one, At(10, 10, 1280, 720)},
      {"no screens known: only the size checked", At(5, 5, 0, 0), {}, At(5, 5, 1280, 720)},
      {"empty screens ignored", At(100, 50, 800, 600), {{0, 0, 0, 0}, {0, 0, 1920, 1080}}, At(100, 50, 800, 600)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.saved.FitTo(c.screens, 1280, 720), c.expected) << c.name;
  }
}

TEST(WindowPlacement, RoundTripsAndRefusesWhatIsNotAPlacement) {
  for (const auto& placement : {At(-1366, 24, 1280, 720, true), Sized(900, 600)}) {
    EXPECT_EQ(WindowPlacement::Parse(placement.Serialize()), placement);
  }
  // 800.5 is not an integer and 99999999999 does not fit in 32 bits. A missing or mistyped size
  // refuses the whole text.
  for (const char* text : {"", "{", "[]", "null", R"({"width":800})", R"({"width":"800","height":600})",
                           R"({"width":800.5,"height":600})", R"({"width":99999999999,"height":600})"}) {
    EXPECT_FALSE(WindowPlacement::Parse(text)) << text;
  }
  // Parts that do not fit are dropped, the rest is kept.
  auto partial = WindowPlacement::Parse(R"({"width":800,"height":600,"x":10,"maximized":"yes"})");
  ASSERT_TRUE(partial);
  // x goes because y is missing, and "yes" is not a boolean, so what is left equals a placement
  // with a size alone.
  EXPECT_EQ(*partial, Sized(800, 600));
}

}  // namespace
}  // namespace tilvesen::runner
