/*
 * Renders a sample screen under four themes and compares sizes, single pixels and the keyboard
 * focus ring with what the theme promises. SetUp turns the case's AppTheme into CSS, fails on
 * anything GTK cannot parse and installs the provider for the whole GDK screen; TearDown removes
 * it so that it does not style the next case. The test body shows labels and buttons carrying the
 * theme's style classes, checks one picture for the resting state, then takes new pictures while
 * focus is shown. A picture of each state is saved under the case's name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/gtk_test_support.h"
#include "l10n/app_localizations.h"
#include "src/core/app_theme.h"

namespace tilvesen {
namespace {

using testing::Rendered;
using testing::ShownWindow;

// `make` is a plain function pointer, so the lambdas in the list below must not capture anything.
// `name` ends up in the test's name and in the picture names, so it has to be unique and made of
// letters, digits and underscores.
struct ThemeCase {
  const char* name;
  AppTheme (*make)();
};

class ThemeScreenshotTest : public ::testing::TestWithParam<ThemeCase> {
 protected:
  void SetUp() override {
    _theme = GetParam().make();
    _provider = gtk_css_provider_new();
    // GTK 3 skips what it cannot parse: every rule of the theme must be one it reads.
    g_signal_connect(
        _provider, "parsing-error",
        G_CALLBACK(+[](GtkCssProvider*, GtkCssSection* section, GError* error, gpointer errors) {
          static_cast<std::vector<std::string>*>(errors)->push_back(
              "line " + std::to_string(gtk_css_section_get_start_line(section) + 1) + ": " + error->message);
        }),
        &_errors);
    const std::string css = _theme.css();
    // Parsing errors are signalled during this call, so the handler has to be connected before it.
    // The length -1 means the text ends at its null character.
    gtk_css_provider_load_from_data(_provider, css.c_str(), -1, nullptr);
    EXPECT_EQ(_errors, std::vector<std::string>{}) << css;
    // Application priority ranks above the desktop theme's, so these rules win over it.
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(_provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  void TearDown() override {
    // The GDK screen outlives the test and keeps its own reference to the provider, so dropping
    // ours alone would leave the theme in force.
    gtk_style_context_remove_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(_provider));
    g_object_unref(_provider);
  }

  AppTheme _theme;
  GtkCssProvider* _provider = nullptr;
  std::vector<std::string> _errors;
};

GtkWidget* button(const char* label, const char* kind) {
  GtkWidget* widget = gtk_button_new_with_label(label);
  gtk_style_context_add_class(gtk_widget_get_style_context(widget), kind);
  // Without this the vertical box would stretch the button to the full width, and the check of the
  // small button's minimum width would prove nothing.
  gtk_widget_set_halign(widget, GTK_ALIGN_CENTER);
  return widget;
}

TEST_P(ThemeScreenshotTest, BackgroundAndButtons) {
  const AppLocalizations& en = lookupAppLocalizations("en");
  GtkWidget* screen = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_style_context_add_class(gtk_widget_get_style_context(screen), "tilvesen-screen");
  GtkWidget* title = gtk_label_new(std::string(en.notFoundTitle()).c_str());
  gtk_style_context_add_class(gtk_widget_get_style_context(title), "headline-small");
  GtkWidget* body = gtk_label_new(std::string(en.errorCode("HTTP 404")).c_str());
  gtk_style_context_add_class(gtk_widget_get_style_context(body), "secondary-text");
  GtkWidget* filled = button(std::string(en.tryAgainButton()).c_str(), "filled");
  GtkWidget* outlined = button(std::string(en.goHomeButton()).c_str(), "outlined");
  GtkWidget* text = button(std::string(en.updateSuggestionLater()).c_str(), "text");
  GtkWidget* small = button("OK", "filled");
  for (GtkWidget* child : {title, body, filled, outlined, text, small}) {
    gtk_container_add(GTK_CONTAINER(screen), child);
  }
  gtk_widget_show_all(screen);
  gtk_widget_set_margin_top(title, 32);

  ShownWindow shown(screen, 480, 420);
  Rendered pixels(screen);
  ASSERT_GT(pixels.width(), 0);
  EXPECT_TRUE(pixels.savePng(testing::screenshotPath(std::string("theme_") + GetParam().name)));

  const auto& s = _theme.scheme;
  EXPECT_EQ(pixels.pixel(2, 2), _theme.background());
  // In a picture of 480 by 420 this is the point (477, 417): the background has to reach the far
  // corner too.
  EXPECT_EQ(pixels.pixel(pixels.width() - 3, pixels.height() - 3), _theme.background());

  // Sizes and positions of the whole buttons, border included.
  auto bounds = [&](GtkWidget* widget) {
    GdkRectangle box{};
    gtk_widget_get_allocation(widget, &box);
    // The allocation's position need not be relative to `screen`, so it is replaced by one that
    // matches the picture's coordinates.
    EXPECT_TRUE(gtk_widget_translate_coordinates(widget, screen, 0, 0, &box.x, &box.y));
    return box;
  };
  EXPECT_EQ(bounds(filled).height, 56);
  EXPECT_EQ(bounds(outlined).height, 56);
  EXPECT_EQ(bounds(text).height, 48);
  // "OK" is too short to fill 64 px by itself, so the width tests the theme's minimum.
  EXPECT_GE(bounds(small).width, 64);

  auto at = [&](GtkWidget* widget, double x, double y) {
    // Offsets count from the button's top left corner and the cast drops the fraction: 0.5, 1.5
    // and 2.5 mean pixel rows 0, 1 and 2.
    const GdkRectangle box = bounds(widget);
    return pixels.pixel(static_cast<int>(box.x + x), static_cast<int>(box.y + y));
  };
  // Filled: the primary colour beside the label.
  EXPECT_EQ(at(filled, 8, 28), s.primary);
  // Outlined: a 2 px border in the outline colour along its straight top edge,
  // the screen's background inside.
  const double middle = bounds(outlined).width / 2.0;
  EXPECT_EQ(at(outlined, middle, 0.5), s.outline);
  EXPECT_EQ(at(outlined, middle, 1.5), s.outline);
  EXPECT_EQ(at(outlined, middle, 2.5), _theme.background());
  // Text: no container at all.
  EXPECT_EQ(at(text, 4, 4), _theme.background());

  // Keyboard focus: a 2 px ring in the text colour, 2 px outside the button, once the window shows
  // focus. (GTK 3 has no ":focus-visible"; it draws the focus ring only while focus is shown.)
  GtkWindow* window = shown.window();
  GdkEvent* focusIn = gdk_event_new(GDK_FOCUS_CHANGE);
  // Freeing the event also releases its window, so the event needs a reference of its own.
  focusIn->focus_change.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(window))));
  focusIn->focus_change.in = TRUE;
  gtk_widget_send_focus_change(GTK_WIDGET(window), focusIn);
  gdk_event_free(focusIn);
  gtk_widget_grab_focus(filled);
  gtk_window_set_focus_visible(window, FALSE);
  // True only when the window has the focus as well as the button, which is what the event above
  // provides.
  ASSERT_TRUE(testing::iterateUntil([&] { return gtk_widget_has_focus(filled); }));
  const double centre = bounds(filled).width / 2.0;
  {
    Rendered hidden(screen);
    // The same point that later shows the ring, taken first with focus hidden, so that the ring
    // can be put down to the focus alone.
    EXPECT_EQ(hidden.pixel(bounds(filled).x + static_cast<int>(centre), bounds(filled).y - 3), _theme.background());
  }
  gtk_window_set_focus_visible(window, TRUE);
  // The ring fades in with GTK's own transition.
  auto ringAt = [&](int above) {
    Rendered ring(screen);
    return ring.pixel(bounds(filled).x + static_cast<int>(centre), bounds(filled).y - above);
  };
  // Counting rows upwards from the button, 1 and 2 are the gap, 3 and 4 the ring, and 5 the
  // background again. Only this check waits for the fade; the ones after it read the finished
  // ring.
  EXPECT_TRUE(testing::iterateUntil([&] { return ringAt(3) == s.onSurface; })) << std::hex << ringAt(3);
  EXPECT_EQ(ringAt(4), s.onSurface);
  EXPECT_EQ(ringAt(1), _theme.background());
  EXPECT_EQ(ringAt(5), _theme.background());
  EXPECT_TRUE(Rendered(screen).savePng(testing::screenshotPath(std::string("theme_focus_") + GetParam().name)));
}

// The last argument names the cases instead of numbering them, so a failure reads
// BackgroundAndButtons/dark_high_contrast rather than BackgroundAndButtons/3.
INSTANTIATE_TEST_SUITE_P(Themes, ThemeScreenshotTest,
                         ::testing::Values(ThemeCase{"light", [] { return AppTheme::light(); }},
                                           ThemeCase{"light_high_contrast", [] { return AppTheme::light(true); }},
                                           ThemeCase{"dark", [] { return AppTheme::dark(); }},
                                           ThemeCase{"dark_high_contrast", [] { return AppTheme::dark(true); }}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tilvesen
