/*
 * Renders the view for unexpected errors and judges it mostly by its pixels: white margins, text
 * in one fixed colour and two lines of it. The same view is built with and without localizations,
 * under a deliberately garish style sheet and in a very small window. Text is read back through
 * the view's own accessor, which is also checked against the accessible name and against widgets
 * that are not such a view.
 */
#include "src/presentation/unexpected_error_view.h"

#include <gtest/gtest.h>

#include <string>

#include "support/gtk_test_support.h"
#include "engine/gobject_ptr.h"
#include "l10n/app_localizations.h"

namespace tilvesen {
namespace {

using testing::Rendered;
using testing::ShownWindow;

// Pixels are compared as 0xAARRGGBB, so both colours are fully opaque.
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kText = 0xFF0E1A3A;

// `name` ends up in the test name and the screenshot's file name, so it must be unique and made of
// letters, digits or underscores.
struct ViewCase {
  const char* name;
  const char* locale;  // null: no localizations at that place
  const char* title;
  const char* body;
};

class UnexpectedErrorViewTest : public ::testing::TestWithParam<ViewCase> {};

// A null locale becomes a null pointer, for which the view falls back to Turkish texts; the body
// in that case differs from the one for tr_TR.
const AppLocalizations* localizationsFor(const ViewCase& c) {
  return c.locale == nullptr ? nullptr : &lookupAppLocalizations(c.locale);
}

TEST_P(UnexpectedErrorViewTest, ShowsTitleAndBodyOnTwoLines) {
  GtkWidget* view = UnexpectedErrorView::create(localizationsFor(GetParam()));
  EXPECT_EQ(UnexpectedErrorView::shownText(view), std::string(GetParam().title) + "\n" + GetParam().body);
  AtkObject* accessible = gtk_widget_get_accessible(view);
  EXPECT_EQ(atk_object_get_role(accessible), ATK_ROLE_ALERT);
  // Screen readers get the same string as the one shown, title and body joined by a newline.
  EXPECT_STREQ(atk_object_get_name(accessible), UnexpectedErrorView::shownText(view).c_str());

  ShownWindow shown(view, 900, 300);
  Rendered pixels(view);
  ASSERT_EQ(pixels.width(), 900);
  EXPECT_TRUE(pixels.savePng(testing::screenshotPath(std::string("unexpected_error_") + GetParam().name)));

  // White everywhere within 24 px of the edges; the text inside, in its colour.
  int textPixels = 0;
  for (int y = 0; y < pixels.height(); ++y) {
    for (int x = 0; x < pixels.width(); ++x) {
      const uint32_t p = pixels.pixel(x, y);
      // In a picture 900 wide the margins are columns 0 to 23 and 876 to 899; rows work the same
      // way.
      const bool nearEdge = x < 24 || y < 24 || x >= pixels.width() - 24 || y >= pixels.height() - 24;
      if (nearEdge) {
        // Stops at the first wrong pixel instead of reporting thousands of them.
        ASSERT_EQ(p, kWhite) << x << "," << y;
      }
      textPixels += p == kText;
    }
  }
  EXPECT_GT(textPixels, 50);

  // Two lines of text at 18 px: the inked rows span two line heights, not
  // one or three.
  int first = -1;
  int last = -1;
  for (int y = 0; y < pixels.height(); ++y) {
    for (int x = 0; x < pixels.width(); ++x) {
      // Any pixel that is not white counts as ink, blended glyph edges included. One is enough for
      // a row, so the scan moves on to the next; `first` is set once and `last` follows.
      if (pixels.pixel(x, y) != kWhite) {
        first = first < 0 ? y : first;
        last = y;
        break;
      }
    }
  }
  // With no ink at all both ends stay -1 and the span is 1, which the lower bound rejects.
  const int span = last - first + 1;
  EXPECT_GT(span, 30);
  EXPECT_LT(span, 56);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnexpectedErrorViewTest,
    ::testing::Values(ViewCase{"none", nullptr, "Beklenmeyen bir hata oluştu",
                               "Lütfen Tilvesen'i kapatıp yeniden açın."},
                      ViewCase{"tr", "tr_TR", "Beklenmeyen bir hata oluştu",
                               "Lütfen yeniden deneyin. Sorun sürerse Tilvesen'i kapatıp yeniden açın."},
                      ViewCase{"en", "en_GB", "An unexpected error occurred",
                               "Please try again. If the problem continues, close and reopen Tilvesen."},
                      ViewCase{"ar", "ar_EG", "حدث خطأ غير متوقع",
                               "يُرجى إعادة المحاولة. إذا استمرت المشكلة فأغلق Tilvesen ثم افتحه من جديد."}),
    [](const auto& param) { return std::string(param.param.name); });

// Installs a CSS provider for the screen while it lives.
class DisplayStyle {
 public:
  // User priority ranks above application priority, so these rules also beat CSS that an
  // application installs for itself.
  explicit DisplayStyle(const char* css) : _provider(gtk_css_provider_new()) {
    gtk_css_provider_load_from_data(_provider.get(), css, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(_provider.get()),
                                              GTK_STYLE_PROVIDER_PRIORITY_USER);
  }
  DisplayStyle(const DisplayStyle&) = delete;
  DisplayStyle& operator=(const DisplayStyle&) = delete;
  // The screen keeps its own hold on the provider; without the removal the style would reach the
  // tests that run later.
  ~DisplayStyle() {
    gtk_style_context_remove_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(_provider.get()));
  }

 private:
  engine::GObjectPtr<GtkCssProvider> _provider;
};

TEST(UnexpectedErrorView, LookIsIndependentOfTheTheme) {
  // Installed before the view exists and removed after its window is gone, so the view never
  // appears without it.
  const DisplayStyle loud("* { background-color: red; color: lime; text-decoration: underline; font-size: 40px; }");
  GtkWidget* view = UnexpectedErrorView::create(nullptr);
  ShownWindow shown(view, 640, 360);
  {
    Rendered pixels(view);
    int textPixels = 0;
    for (int y = 0; y < pixels.height(); ++y) {
      for (int x = 0; x < pixels.width(); ++x) {
        const uint32_t p = pixels.pixel(x, y);
        textPixels += p == kText;
        // Nothing of the loud style shows: no red, no lime.
        ASSERT_NE(p, 0xFFFF0000u) << x << "," << y;
        ASSERT_NE(p, 0xFF00FF00u) << x << "," << y;
      }
    }
    EXPECT_EQ(pixels.pixel(0, 0), kWhite);
    EXPECT_GT(textPixels, 50);
    EXPECT_TRUE(pixels.savePng(testing::screenshotPath("unexpected_error_loud_theme")));
  }
}

TEST(UnexpectedErrorView, TextOfAnotherWidgetIsEmpty) {
  // A new widget has a floating reference. Sinking it gives the pointer a full one to release, as
  // no container takes this label.
  const engine::GObjectPtr<GtkWidget> other(GTK_WIDGET(g_object_ref_sink(gtk_label_new("x"))));
  EXPECT_EQ(UnexpectedErrorView::shownText(other.get()), "");
  EXPECT_EQ(UnexpectedErrorView::shownText(nullptr), "");
}

TEST(UnexpectedErrorView, NarrowWindowKeepsTheMargins) {
  GtkWidget* view = UnexpectedErrorView::create(&lookupAppLocalizations("en"));
  ShownWindow shown(view, 200, 120);
  Rendered pixels(view);
  // An empty picture would skip both loops and pass without checking anything.
  ASSERT_GT(pixels.width(), 0);
  for (int y = 0; y < pixels.height(); ++y) {
    for (int x = 0; x < pixels.width(); ++x) {
      // Measured from the picture's real size, which need not be the 200 x 120 asked for. At that
      // size 152 x 72 px remain for the text.
      if (x < 24 || y < 24 || x >= pixels.width() - 24 || y >= pixels.height() - 24) {
        ASSERT_EQ(pixels.pixel(x, y), kWhite) << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace tilvesen
