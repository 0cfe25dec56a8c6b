#include <gtest/gtest.h>

#include <string>

#include "support/gtk_test_support.h"
#include "l10n/app_localizations.h"
#include "src/core/app_theme.h"

namespace tilvesen {
namespace {

using testing::Rendered;
using testing::ShownWindow;

struct ThemeCase {
  const char* name;
  AppTheme (*make)();
};

class ThemeScreenshotTest : public ::testing::TestWithParam<ThemeCase> {
 protected:
  void SetUp() override {
    _theme = GetParam().make();
    _provider = gtk_css_provider_new();
    const std::string css = _theme.css();
    gtk_css_provider_load_from_data(_provider, css.c_str(), -1);
    gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(_provider),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  void TearDown() override {
    gtk_style_context_remove_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(_provider));
    g_object_unref(_provider);
  }

  AppTheme _theme;
  GtkCssProvider* _provider = nullptr;
};

GtkWidget* button(const char* label, const char* kind) {
  GtkWidget* widget = gtk_button_new_with_label(label);
  gtk_widget_add_css_class(widget, kind);
  gtk_widget_set_halign(widget, GTK_ALIGN_CENTER);
  return widget;
}

TEST_P(ThemeScreenshotTest, BackgroundAndButtons) {
  const AppLocalizations& en = lookupAppLocalizations("en");
  GtkWidget* screen = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_add_css_class(screen, "tilvesen-screen");
  GtkWidget* title = gtk_label_new(std::string(en.notFoundTitle()).c_str());
  gtk_widget_add_css_class(title, "headline-small");
  GtkWidget* body = gtk_label_new(std::string(en.errorCode("HTTP 404")).c_str());
  gtk_widget_add_css_class(body, "secondary-text");
  GtkWidget* filled = button(std::string(en.tryAgainButton()).c_str(), "filled");
  GtkWidget* outlined = button(std::string(en.goHomeButton()).c_str(), "outlined");
  GtkWidget* text = button(std::string(en.updateSuggestionLater()).c_str(), "text");
  GtkWidget* small = button("OK", "filled");
  for (GtkWidget* child : {title, body, filled, outlined, text, small}) {
    gtk_box_append(GTK_BOX(screen), child);
  }
  gtk_widget_set_margin_top(title, 32);

  ShownWindow shown(screen, 480, 420);
  Rendered pixels(screen);
  ASSERT_GT(pixels.width(), 0);
  EXPECT_TRUE(pixels.savePng(testing::screenshotPath(std::string("theme_") + GetParam().name)));

  const auto& s = _theme.scheme;
  EXPECT_EQ(pixels.pixel(2, 2), _theme.background());
  EXPECT_EQ(pixels.pixel(pixels.width() - 3, pixels.height() - 3), _theme.background());

  // Sizes and positions of the whole buttons, border included.
  auto bounds = [&](GtkWidget* widget) {
    graphene_rect_t box;
    EXPECT_TRUE(gtk_widget_compute_bounds(widget, screen, &box));
    return box;
  };
  EXPECT_EQ(bounds(filled).size.height, 56);
  EXPECT_EQ(bounds(outlined).size.height, 56);
  EXPECT_EQ(bounds(text).size.height, 48);
  EXPECT_GE(bounds(small).size.width, 64);

  auto at = [&](GtkWidget* widget, double x, double y) {
    const graphene_rect_t box = bounds(widget);
    return pixels.pixel(static_cast<int>(box.origin.x + x), static_cast<int>(box.origin.y + y));
  };
  // Filled: the primary colour beside the label.
  EXPECT_EQ(at(filled, 8, 28), s.primary);
  // Outlined: a 2 px border in the outline colour along its straight top edge,
  // the screen's background inside.
  const double middle = bounds(outlined).size.width / 2.0;
  EXPECT_EQ(at(outlined, middle, 0.5), s.outline);
  EXPECT_EQ(at(outlined, middle, 1.5), s.outline);
  EXPECT_EQ(at(outlined, middle, 2.5), _theme.background());
  // Text: no container at all.
  EXPECT_EQ(at(text, 4, 4), _theme.background());
}

INSTANTIATE_TEST_SUITE_P(Themes, ThemeScreenshotTest,
                         ::testing::Values(ThemeCase{"light", [] { return AppTheme::light(); }},
                                           ThemeCase{"light_high_contrast", [] { return AppTheme::light(true); }},
                                           ThemeCase{"dark", [] { return AppTheme::dark(); }},
                                           ThemeCase{"dark_high_contrast", [] { return AppTheme::dark(true); }}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tilvesen
