/*
 * Shows the status view for chosen load errors in a real GTK window and checks its texts, buttons,
 * callbacks, focus, layout and colours. The tests put the theme's CSS on the screen first, then
 * build the view and hand it to a window, so on leaving a test the window goes before the counters
 * and the CSS it depends on. Button presses are signal emissions, and their effect is read back
 * from a set of counters that the view's callbacks increase. Widgets are found by walking the tree
 * by type or CSS class, so the tests depend on the order in which containers list their children.
 */
#include "src/presentation/status_view.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/gtk_test_support.h"
#include "gui/app/presentation/theme_css.h"
#include "gui/app/presentation/widget_tree.h"
#include "l10n/app_localizations.h"
#include "src/core/app_theme.h"
#include "src/presentation/status_text.h"

namespace tilvesen {
namespace {

using testing::boundsIn;
using testing::childrenOf;
using testing::hasCssClass;
using testing::laidOut;
using testing::Rendered;
using testing::ShownWindow;
using testing::ThemeCss;

// Walks the tree depth first and adds a parent before its descendants, so `found` follows
// container order. A match is still searched inside, and `found` is appended to, not cleared.
void collect(GtkWidget* widget, GType type, std::vector<GtkWidget*>& found) {
  if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type)) {
    found.push_back(widget);
  }
  for (GtkWidget* child : childrenOf(widget)) {
    collect(child, type, found);
  }
}

// Callers index the result: the primary button has to come first and "go to home page" second.
std::vector<GtkWidget*> buttonsOf(GtkWidget* view) {
  std::vector<GtkWidget*> found;
  collect(view, GTK_TYPE_BUTTON, found);
  return found;
}

// Texts of the free-standing labels in tree order. A button made with a text holds a GtkLabel of
// its own, which the type search finds too, hence the ancestor check.
std::vector<std::string> labelTexts(GtkWidget* view) {
  std::vector<GtkWidget*> labels;
  collect(view, GTK_TYPE_LABEL, labels);
  std::vector<std::string> texts;
  for (GtkWidget* label : labels) {
    // Button labels are the buttons' business.
    if (gtk_widget_get_ancestor(label, GTK_TYPE_BUTTON) == nullptr) {
      texts.emplace_back(gtk_label_get_text(GTK_LABEL(label)));
    }
  }
  return texts;
}

// Depth first, with `widget` itself as the first candidate; null when no widget in the tree has
// the class.
GtkWidget* findByCssClass(GtkWidget* widget, const char* name) {
  if (hasCssClass(widget, name)) {
    return widget;
  }
  for (GtkWidget* child : childrenOf(widget)) {
    if (GtkWidget* found = findByCssClass(child, name)) {
      return found;
    }
  }
  return nullptr;
}

// An object attribute of an accessible, or empty.
std::string attribute(AtkObject* accessible, const char* name) {
  // The caller owns the returned set, so it is freed below, after the value has been copied out. A
  // null set is an empty GSList and gives an empty string.
  AtkAttributeSet* attributes = atk_object_get_attributes(accessible);
  std::string value;
  for (GSList* item = attributes; item != nullptr; item = item->next) {
    const auto* pair = static_cast<const AtkAttribute*>(item->data);
    if (std::string_view(pair->name) == name) {
      value = pair->value;
    }
  }
  atk_attribute_set_free(attributes);
  return value;
}

// How often each callback ran. The view's callbacks hold a reference to this object, so it has to
// outlive every click.
struct Calls {
  int retry = 0;
  int goHome = 0;
  int updatePage = 0;
};

GtkWidget* makeView(const LoadError& error, const AppLocalizations& l, Calls& calls) {
  return StatusView::create(
      error, l, [&calls] { ++calls.retry; }, [&calls] { ++calls.goHome; }, [&calls] { ++calls.updatePage; });
}

// One error kind in one language with what the view should show. Title and body are left out
// because the test takes them from statusText; the code line is spelled out, as in "WV2 1" giving
// "Error code: WV2 1".
struct ViewCase {
  const char* language;
  LoadErrorKind kind;
  const char* code;
  const char* primary;
  const char* codeLine;
  // Which callback the primary button runs: 'r'etry or 'u'pdate page.
  char primaryCalls;
  const char* secondary;  // null: no "go to home page"
};

class StatusViewTest : public ::testing::TestWithParam<ViewCase> {};

TEST_P(StatusViewTest, ShowsTextsCodeAndTheKindsButtons) {
  const ViewCase& c = GetParam();
  const AppLocalizations& l = lookupAppLocalizations(c.language);
  ThemeCss css(AppTheme::light());
  Calls calls;
  GtkWidget* view = makeView(LoadError(c.kind, c.code), l, calls);
  ShownWindow shown(view, 800, 700);

  const StatusText text = statusText(l, c.kind);
  // Comparing the whole list also fixes the order title, body, code, and fails on an extra label
  // outside the buttons.
  EXPECT_EQ(labelTexts(view), (std::vector<std::string>{std::string(text.title), std::string(text.body), c.codeLine}));

  // Screen readers hear the title as a heading of level 1.
  GtkWidget* title = findByCssClass(view, "status-title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(atk_object_get_role(gtk_widget_get_accessible(title)), ATK_ROLE_HEADING);
  EXPECT_EQ(attribute(gtk_widget_get_accessible(title), "level"), "1");

  const std::vector<GtkWidget*> buttons = buttonsOf(view);
  // An assertion that stops the test, because buttons[0] and buttons[1] are read below.
  ASSERT_EQ(buttons.size(), c.secondary == nullptr ? 1u : 2u);
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(buttons[0])), c.primary);
  EXPECT_TRUE(hasCssClass(buttons[0], "filled"));
  // The window's focus widget is set even when the window itself is not the active one, so this
  // holds without a window manager's help.
  EXPECT_EQ(gtk_window_get_focus(shown.window()), buttons[0]);

  // Emitting the signal runs the handlers before the call returns, so the counters can be read at
  // once without turning the main loop.
  g_signal_emit_by_name(buttons[0], "clicked");
  EXPECT_EQ(calls.retry, c.primaryCalls == 'r' ? 1 : 0);
  EXPECT_EQ(calls.updatePage, c.primaryCalls == 'u' ? 1 : 0);
  EXPECT_EQ(calls.goHome, 0);
  if (c.secondary != nullptr) {
    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(buttons[1])), c.secondary);
    EXPECT_TRUE(hasCssClass(buttons[1], "outlined"));
    g_signal_emit_by_name(buttons[1], "clicked");
    EXPECT_EQ(calls.goHome, 1);
    // The sum is still the 1 from the primary button: going home must not also retry or open the
    // update page.
    EXPECT_EQ(calls.retry + calls.updatePage, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, StatusViewTest,
    ::testing::Values(
        ViewCase{"en", LoadErrorKind::webViewMissing, "HRESULT 0x80070002", "Open download page",
                 "Error code: HRESULT 0x80070002", 'u', nullptr},
        ViewCase{"en", LoadErrorKind::webViewOutdated, "WV2 1", "Open Play Store", "Error code: WV2 1", 'u', nullptr},
        ViewCase{"en", LoadErrorKind::notFound, "HTTP 404", "Try again", "Error code: HTTP 404", 'r',
                 "Go to home page"},
        ViewCase{"en", LoadErrorKind::crashed, "WV2 0", "Try again", "Error code: WV2 0", 'r', "Go to home page"},
        ViewCase{"tr", LoadErrorKind::unexpected, "NO_HOST", "Tekrar dene", "Hata kodu: NO_HOST", 'r',
                 "Ana sayfaya dön"},
        ViewCase{"en", LoadErrorKind::serverError, "HTTP 500", "Try again", "Error code: HTTP 500", 'r', nullptr},
        ViewCase{"ar", LoadErrorKind::offline, "WV2 11", "إعادة المحاولة", "رمز الخطأ: WV2 11", 'r', nullptr},
        ViewCase{"ar", LoadErrorKind::webViewMissing, "HRESULT 0x80070002", "فتح صفحة التنزيل",
                 "رمز الخطأ: HRESULT 0x80070002", 'u', nullptr},
        ViewCase{"tr", LoadErrorKind::webViewOutdated, "WV2 1", "Play Store'u aç", "Hata kodu: WV2 1", 'u', nullptr},
        ViewCase{"ar", LoadErrorKind::notFound, "HTTP 404", "إعادة المحاولة", "رمز الخطأ: HTTP 404", 'r',
                 "العودة إلى الصفحة الرئيسية"}),
    [](const ::testing::TestParamInfo<ViewCase>& param) {
      // Test names must be unique and hold only letters, digits and underscores, so a language and
      // kind pair can appear once in the table.
      return std::string(param.param.language) + "_kind" + std::to_string(static_cast<int>(param.param.kind));
    });

// A window width and the column width expected in it: 400 leaves 24 px on each side (400 - 48 =
// 352), while 1280 meets the limit of 480.
struct WidthCase {
  int windowWidth;
  int columnWidth;
};

class StatusColumnWidthTest : public ::testing::TestWithParam<WidthCase> {};

TEST_P(StatusColumnWidthTest, ColumnIsCentredAndAtMost480Wide) {
  ThemeCss css(AppTheme::light());
  Calls calls;
  GtkWidget* view = makeView(LoadError(LoadErrorKind::secureConnection, "WV2 3"), lookupAppLocalizations("en"), calls);
  ShownWindow shown(view, GetParam().windowWidth, 900);
  GtkWidget* column = findByCssClass(view, "status-content");
  ASSERT_NE(column, nullptr);
  EXPECT_EQ(gtk_widget_get_allocated_width(column), GetParam().columnWidth);
  const auto origin = boundsIn(column, view);
  ASSERT_TRUE(origin);
  // Equal space left and right: (400 - 352) / 2 = 24 and (1280 - 480) / 2 = 400, give or take one
  // pixel.
  EXPECT_NEAR(origin->x, (GetParam().windowWidth - GetParam().columnWidth) / 2.0, 1.0);
  EXPECT_GE(origin->y, 32);
  // Every button spans the column.
  for (GtkWidget* button : buttonsOf(view)) {
    const auto bounds = boundsIn(button, column);
    ASSERT_TRUE(bounds);
    EXPECT_EQ(bounds->width, GetParam().columnWidth);
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, StatusColumnWidthTest, ::testing::Values(WidthCase{400, 352}, WidthCase{1280, 480}));

TEST(StatusViewLook, OpaqueBackgroundAndPictogramInThePrimaryColour) {
  const AppTheme theme = AppTheme::light();
  ThemeCss css(theme);
  Calls calls;
  GtkWidget* view = makeView(LoadError(LoadErrorKind::offline, "WV2 11"), lookupAppLocalizations("en"), calls);
  ShownWindow shown(view, 600, 700);
  // Pending layout is finished first; otherwise widgets still waiting for it would be missing from
  // the picture.
  Rendered pixels(laidOut(view));
  ASSERT_EQ(pixels.width(), 600);
  // Two pixels in from opposite corners, (2, 2) and (597, 697) in a 600 x 700 view, show that the
  // background fills all of it.
  EXPECT_EQ(pixels.pixel(2, 2), theme.background());
  EXPECT_EQ(pixels.pixel(597, 697), theme.background());
  GtkWidget* pictogram = findByCssClass(view, "primary-icon");
  ASSERT_NE(pictogram, nullptr);
  EXPECT_EQ(gtk_widget_get_allocated_width(pictogram), 72);
  EXPECT_EQ(gtk_widget_get_allocated_height(pictogram), 72);
  const auto at = boundsIn(pictogram, view);
  ASSERT_TRUE(at);
  int primary = 0;
  for (int y = 0; y < 72; ++y) {
    for (int x = 0; x < 72; ++x) {
      // Adds 1 for each pixel of exactly the primary colour. Blended edge pixels do not count, so
      // the threshold of 400 is well below the 72 * 72 = 5184 pixels of the square.
      primary += pixels.pixel(at->x + x, at->y + y) == theme.scheme.primary;
    }
  }
  // A drawn glyph, not a fallback box or nothing.
  EXPECT_GT(primary, 400);
}

// Every kind in every language, in the app's window size: the whole column is on screen without
// scrolling, and the picture is kept for people to look at.
TEST(StatusViewScreenshots, EveryKindFitsTheWindowInEveryLanguage) {
  for (const char* language : {"tr", "en", "ar"}) {
    for (int index = 0; index < kLoadErrorKindCount; ++index) {
      // Relies on the enumerators running from 0 to kLoadErrorKindCount - 1 without gaps.
      const auto kind = static_cast<LoadErrorKind>(index);
      const AppTheme theme = AppTheme::light();
      ThemeCss css(theme);
      Calls calls;
      const AppLocalizations& l = lookupAppLocalizations(language);
      // New widgets take the default direction, so it is set before the view is built.
      gtk_widget_set_default_direction(std::string_view(language) == "ar" ? GTK_TEXT_DIR_RTL : GTK_TEXT_DIR_LTR);
      GtkWidget* view = makeView(LoadError(kind, "HTTP 503"), l, calls);
      ShownWindow shown(view, 1280, 720);
      GtkWidget* column = findByCssClass(view, "status-content");
      ASSERT_NE(column, nullptr);
      const auto bounds = boundsIn(column, view);
      ASSERT_TRUE(bounds);
      EXPECT_GE(bounds->y, 32) << language << " " << index;
      // With at least 32 px free above and below, the column may be at most 720 - 64 = 656 px
      // high.
      EXPECT_LE(bounds->y + bounds->height, 720 - 32) << language << " " << index;
      Rendered pixels(laidOut(view));
      EXPECT_TRUE(
          pixels.savePng(testing::screenshotPath("status_" + std::string(language) + "_" + std::to_string(index))));
    }
  }
  // The default is process-wide and the last language, Arabic, leaves it right to left, which
  // later tests would inherit.
  gtk_widget_set_default_direction(GTK_TEXT_DIR_LTR);
}

}  // namespace
}  // namespace tilvesen
