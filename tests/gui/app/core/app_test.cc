/*
 * Builds the application's root widget in real GTK windows and checks what decides its language,
 * layout direction, theme and screen. Stored preferences come from a JSON file in a temporary
 * folder, the screen from a ScreenBuilder; later changes arrive through onPageState() or
 * GtkSettings, and results are read from getters, widget positions or rendered pixels. The default
 * direction and the GTK theme belong to the whole process, so the fixture resets them after a
 * test. The last two tests run the asynchronous start-up and need the main loop turned until the
 * app appears.
 */
#include "src/core/tilvesen_app.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "support/gtk_test_support.h"
#include "src/core/startup.h"
#include "src/presentation/unexpected_error_view.h"
#include "support/temp_folder.h"

namespace tilvesen {
namespace {

using testing::Rendered;
using testing::ShownWindow;

// A screen of two labels side by side, laid out by the root's direction.
struct TwoLabels {
  GtkWidget* first = nullptr;
  GtkWidget* second = nullptr;

  // The lambda keeps `this` and writes the labels into the struct when it runs, so the struct must
  // stay in place and outlive the builder. Until then both pointers are null.
  ScreenBuilder builder() {
    return [this](TilvesenApp&) {
      GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
      gtk_style_context_add_class(gtk_widget_get_style_context(row), "tilvesen-screen");
      first = gtk_label_new("first");
      second = gtk_label_new("second");
      // Both labels expand and share the row's width, so their x positions lie well apart and swap
      // when the direction flips.
      gtk_widget_set_hexpand(first, TRUE);
      gtk_widget_set_hexpand(second, TRUE);
      gtk_container_add(GTK_CONTAINER(row), first);
      gtk_container_add(GTK_CONTAINER(row), second);
      gtk_widget_show(first);
      gtk_widget_show(second);
      return row;
    };
  }
};

class AppTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Other tests start from the left-to-right default and GTK's own theme.
    gtk_widget_set_default_direction(GTK_TEXT_DIR_LTR);
    g_object_set(gtk_settings_get_default(), "gtk-theme-name", "Adwaita", "gtk-application-prefer-dark-theme",
                 FALSE, nullptr);
  }

  // With an empty `json` nothing is written, and a file from an earlier call in the same test
  // stays in force. The temporary stream closes at the end of its statement, so the text is on
  // disk before loadFrom reads it.
  std::unique_ptr<AppPreferences> preferences(const std::string& json = "") {
    if (!json.empty()) {
      std::ofstream(_dir.path() / "shared_preferences.json") << json;
    }
    return AppPreferences::loadFrom(_dir.path());
  }

  // Maps the widget's own origin into `within`. GTK can translate only between realized widgets of
  // one window, so show the window first.
  int xOf(GtkWidget* widget, GtkWidget* within) {
    int x = 0;
    int y = 0;
    EXPECT_TRUE(gtk_widget_translate_coordinates(widget, within, 0, 0, &x, &y));
    return x;
  }

  TempFolder _dir;
};

TEST_F(AppTest, ArabicLaysOutRightToLeft) {
  TwoLabels screen;
  TilvesenApp app(preferences(R"({"page_lang":"ar"})"), screen.builder());
  EXPECT_EQ(app.language(), "ar");
  // No window has been shown yet: constructing the app is enough to set the default direction.
  EXPECT_EQ(gtk_widget_get_default_direction(), GTK_TEXT_DIR_RTL);
  ShownWindow shown(app.widget(), 400, 100);
  EXPECT_EQ(gtk_widget_get_direction(screen.first), GTK_TEXT_DIR_RTL);
  // A right-to-left row puts its first child on the right, so `first` has the larger x.
  EXPECT_GT(xOf(screen.first, app.widget()), xOf(screen.second, app.widget()));
  Rendered pixels(app.widget());
  EXPECT_TRUE(pixels.savePng(testing::screenshotPath("root_arabic")));
}

TEST_F(AppTest, LanguageChangeFromThePageFlipsTheDirectionLive) {
  TwoLabels screen;
  TilvesenApp app(preferences(R"({"page_lang":"en"})"), screen.builder());
  int rebuilds = 0;
  app.addRebuildListener([&] { ++rebuilds; });
  ShownWindow shown(app.widget(), 400, 100);
  EXPECT_EQ(app.language(), "en");
  EXPECT_LT(xOf(screen.first, app.widget()), xOf(screen.second, app.widget()));

  // Only the language is reported here; the empty first field carries no theme.
  app.onPageState()(PageState{std::nullopt, "ar"});
  EXPECT_EQ(rebuilds, 1);
  EXPECT_EQ(app.localizations().unexpectedTitle(), "حدث خطأ غير متوقع");
  // The texts change within the call, but the labels move only at GTK's next layout, so the main
  // loop has to turn.
  ASSERT_TRUE(testing::iterateUntil(
      [&] { return xOf(screen.first, app.widget()) > xOf(screen.second, app.widget()); }));
  EXPECT_EQ(app.preferences().lang, "ar");
}

TEST_F(AppTest, StoredThemeIsInForceAndPageReportsSwitchIt) {
  TwoLabels screen;
  TilvesenApp app(preferences(R"({"theme_mode":"dark"})"), screen.builder());
  EXPECT_EQ(app.theme().brightness, Brightness::dark);
  ShownWindow shown(app.widget(), 300, 80);
  {
    Rendered pixels(app.widget());
    // The point lies near the corner, clear of the centred label texts, so it shows the background
    // alone.
    EXPECT_EQ(pixels.pixel(1, 1), 0xFF0A1228u);
  }
  app.onPageState()(PageState{ThemePreference::light, std::nullopt});
  EXPECT_EQ(app.theme().brightness, Brightness::light);
  // The change fades over 200 ms; wait for its end.
  ASSERT_TRUE(testing::iterateUntil([&] {
    // A rendering is a picture of one moment, so each round of the wait takes a new one.
    Rendered pixels(app.widget());
    return pixels.pixel(1, 1) == 0xFFFFFFFFu;
  }));
}

TEST_F(AppTest, SystemModeFollowsTheDesktopLive) {
  TwoLabels screen;
  TilvesenApp app(preferences(), screen.builder());
  EXPECT_EQ(app.themeMode(), ThemePreference::system);
  // Counts on the light theme name that TearDown puts back after tests that changed it.
  EXPECT_EQ(app.theme().brightness, Brightness::light);
  EXPECT_FALSE(app.theme().highContrast);

  // GObject notifies of a changed property inside g_object_set, so the next line can check the new
  // theme without turning the main loop.
  g_object_set(gtk_settings_get_default(), "gtk-theme-name", "HighContrast", nullptr);
  EXPECT_EQ(app.theme().brightness, Brightness::light);
  EXPECT_TRUE(app.theme().highContrast);

  g_object_set(gtk_settings_get_default(), "gtk-theme-name", "Adwaita-dark", nullptr);
  EXPECT_EQ(app.theme().brightness, Brightness::dark);
  EXPECT_FALSE(app.theme().highContrast);

  // A forced brightness ignores the desktop's, but high contrast still counts.
  app.onPageState()(PageState{ThemePreference::light, std::nullopt});
  // This is the dark high-contrast theme: following the desktop would give dark, so a light result
  // shows that the page's choice wins.
  g_object_set(gtk_settings_get_default(), "gtk-theme-name", "HighContrastInverse", nullptr);
  EXPECT_EQ(app.theme().brightness, Brightness::light);
  EXPECT_TRUE(app.theme().highContrast);
}

TEST_F(AppTest, FailingScreenIsReplacedByTheFallbackView) {
  // The return type is spelled out because a lambda that only throws would otherwise be deduced to
  // return void and not fit ScreenBuilder.
  TilvesenApp app(preferences(R"({"page_lang":"en"})"),
                  [](TilvesenApp&) -> GtkWidget* { throw std::runtime_error("broken screen"); });
  GList* children = gtk_container_get_children(GTK_CONTAINER(app.widget()));
  ASSERT_NE(children, nullptr);
  GtkWidget* child = GTK_WIDGET(children->data);
  // Frees the list's nodes only; the container still holds `child`.
  g_list_free(children);
  EXPECT_EQ(UnexpectedErrorView::shownText(child),
            "An unexpected error occurred\nPlease try again. If the problem continues, close and reopen Tilvesen.");
}

TEST_F(AppTest, NothingBuiltIsReplacedToo) {
  // A null widget counts as a failure just as an exception does. With nullptr as the second
  // argument the text comes out in Turkish.
  GtkWidget* fallback = buildOrFallback([]() -> GtkWidget* { return nullptr; }, nullptr);
  // A new widget has a floating reference and no container takes this one, so the test claims it
  // and releases it below.
  g_object_ref_sink(fallback);
  EXPECT_EQ(UnexpectedErrorView::shownText(fallback), "Beklenmeyen bir hata oluştu\nLütfen Tilvesen'i kapatıp yeniden açın.");
  g_object_unref(fallback);
}

TEST_F(AppTest, WindowTitleIsTilvesenInEveryLanguage) {
  for (const char* lang : {"tr", "en", "ar"}) {
    TwoLabels screen;
    // The pieces join to {"page_lang":"tr"} in the first round; each round overwrites the file of
    // the one before.
    TilvesenApp app(preferences(std::string(R"({"page_lang":")") + lang + "\"}"), screen.builder());
    ShownWindow shown(app.widget(), 200, 60);
    EXPECT_STREQ(gtk_window_get_title(shown.window()), "Tilvesen") << lang;
  }
}

TEST_F(AppTest, NoStoredLanguageFollowsTheSystem) {
  ::setenv("LANGUAGE", "en_GB", 1);
  TwoLabels screen;
  TilvesenApp british(preferences(), screen.builder());
  // Only the language part of en_GB counts. For de_DE below, the app settles on Turkish.
  EXPECT_EQ(british.language(), "en");
  ::setenv("LANGUAGE", "de_DE", 1);
  TilvesenApp german(preferences(), screen.builder());
  EXPECT_EQ(german.language(), "tr");
  ::unsetenv("LANGUAGE");
}

TEST_F(AppTest, StartUpRunsInOrderAndBuildsTheRoot) {
  std::vector<std::string> steps;
  StartUpParts parts;
  parts.loadPreferences = [&] {
    steps.push_back("preferences");
    return preferences(R"({"theme_mode":"dark","page_lang":"ar"})");
  };
  parts.precacheLogo = [&]() -> engine::Task<void> {
    steps.push_back("logo");
    // The pause makes the order visible: if start-up did not await the logo, "screen" would be
    // logged before "logo decoded".
    co_await engine::Delay(std::chrono::milliseconds(10));
    steps.push_back("logo decoded");
  };
  TwoLabels screen;
  parts.buildScreen = [&](TilvesenApp& root) {
    steps.push_back("screen");
    return screen.builder()(root);
  };
  std::unique_ptr<TilvesenApp> app;
  // Declared after `app` and so destroyed before it: the coroutine holds a reference to `app`.
  engine::TaskScope scope;
  // Parameters live in the coroutine frame; a capture would die with the lambda at the first suspension.
  scope.Spawn([](std::unique_ptr<TilvesenApp>& out, StartUpParts start) -> engine::Task<void> {
    out = co_await startTilvesen(std::move(start));
  }(app, std::move(parts)));
  ASSERT_TRUE(testing::iterateUntil([&] { return app != nullptr; }));
  EXPECT_EQ(steps, (std::vector<std::string>{"preferences", "logo", "logo decoded", "screen"}));
  EXPECT_EQ(app->theme().brightness, Brightness::dark);
  EXPECT_EQ(app->language(), "ar");
}

TEST_F(AppTest, FailingLogoStillStarts) {
  StartUpParts parts;
  parts.loadPreferences = [&] { return preferences(); };
  parts.precacheLogo = []() -> engine::Task<void> {
    throw std::runtime_error("no logo");
    // Never reached, but it makes the lambda a coroutine. Without it the exception would leave the
    // call itself instead of passing through the task.
    co_return;
  };
  TwoLabels screen;
  parts.buildScreen = screen.builder();
  std::unique_ptr<TilvesenApp> app;
  engine::TaskScope scope;
  scope.Spawn([](std::unique_ptr<TilvesenApp>& out, StartUpParts start) -> engine::Task<void> {
    out = co_await startTilvesen(std::move(start));
  }(app, std::move(parts)));
  ASSERT_TRUE(testing::iterateUntil([&] { return app != nullptr; }));
  // The label exists only once the builder has run, so the screen was built despite the failed
  // logo.
  EXPECT_NE(screen.first, nullptr);
}

}  // namespace
}  // namespace tilvesen
