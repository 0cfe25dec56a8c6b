/*
 * Checks the sizing rules of the loading and status views and the choices made for each kind of
 * load error. The functions under test are called on the classes themselves with plain numbers or
 * an error kind, so no view is built. Tables supply the mascot and error cases, while the column
 * width is checked directly.
 */
#include <gtest/gtest.h>

#include "src/presentation/loading_view.h"
#include "src/presentation/status_pictogram.h"
#include "src/presentation/status_view.h"

namespace tilvesen {
namespace {

struct MascotCase {
  double width;
  double height;
  // Costs twice its value in height: with 500 and an inset of 30, the expected width starts from
  // 500 - 184 - 2 * 30 = 256.
  double bottomInset;
  double expected;
};

class MascotWidthTest : public ::testing::TestWithParam<MascotCase> {};

TEST_P(MascotWidthTest, KeepsClearOfTheEdgesAndWithinTheMaximum) {
  const MascotCase& c = GetParam();
  EXPECT_NEAR(LoadingView::mascotWidth(c.width, c.height, c.bottomInset), c.expected, 1e-9);
}

// The width is the smallest of 330, the area's width less 20, and the height left after 184 times
// 15/13, never below zero. For 1280 x 800 the height would allow about 711, so 330 wins; a width
// of 10 would give -10 and becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Areas, MascotWidthTest,
    ::testing::Values(MascotCase{400, 300, 0, (300.0 - 184.0) * 15.0 / 13.0},      // about 133.85
                      MascotCase{1280, 800, 0, 330}, MascotCase{1280, 183, 0, 0},  // too short: spinner only
                      MascotCase{1280, 184, 0, 0}, MascotCase{200, 1000, 0, 180},  // narrow: width less 20
                      MascotCase{10, 1000, 0, 0}, MascotCase{1280, 500, 30, (500.0 - 244.0) * 15.0 / 13.0}));

// Margins take 48 in total, so 528 is the first width to reach the cap, and 30 would go negative
// but is held at 0.
TEST(StatusViewLayout, ColumnIsTheWidthLessMarginsUpTo480) {
  EXPECT_EQ(StatusView::columnWidth(400), 352);
  EXPECT_EQ(StatusView::columnWidth(528), 480);
  EXPECT_EQ(StatusView::columnWidth(1920), 480);
  EXPECT_EQ(StatusView::columnWidth(30), 0);
}

struct ActionCase {
  LoadErrorKind kind;
  bool updatePage;
  bool goHome;
  const char* pictogram;
};

class StatusActionsTest : public ::testing::TestWithParam<ActionCase> {};

TEST_P(StatusActionsTest, KindDecidesButtonsAndPictogram) {
  const ActionCase& c = GetParam();
  EXPECT_EQ(StatusView::opensUpdatePage(c.kind), c.updatePage);
  EXPECT_EQ(StatusView::offersGoHome(c.kind), c.goHome);
  EXPECT_EQ(StatusPictogram::forKind(c.kind).name, c.pictogram);
}

// No kind gets both buttons: the update page belongs to the two web view kinds, going home to
// notFound, crashed and unexpected. A new kind needs a row here to be covered.
INSTANTIATE_TEST_SUITE_P(Kinds, StatusActionsTest,
                         ::testing::Values(ActionCase{LoadErrorKind::offline, false, false, "wifi_off"},
                                           ActionCase{LoadErrorKind::connectionLost, false, false, "wifi_off"},
                                           ActionCase{LoadErrorKind::hostLookup, false, false, "error_outline"},
                                           ActionCase{LoadErrorKind::timeout, false, false, "hourglass_empty"},
                                           ActionCase{LoadErrorKind::cannotConnect, false, false, "error_outline"},
                                           ActionCase{LoadErrorKind::secureConnection, false, false, "gpp_maybe"},
                                           ActionCase{LoadErrorKind::notFound, false, true, "search_off"},
                                           ActionCase{LoadErrorKind::serverError, false, false, "error_outline"},
                                           ActionCase{LoadErrorKind::serverBusy, false, false, "error_outline"},
                                           ActionCase{LoadErrorKind::crashed, false, true, "error_outline"},
                                           ActionCase{LoadErrorKind::webViewMissing, true, false, "error_outline"},
                                           ActionCase{LoadErrorKind::webViewOutdated, true, false, "system_update"},
                                           ActionCase{LoadErrorKind::unexpected, false, true, "error_outline"}));

}  // namespace
}  // namespace tilvesen
