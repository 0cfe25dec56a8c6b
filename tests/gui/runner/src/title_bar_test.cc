// The title bar follows the desktop's colour scheme through the process's one reader; without a
// settings portal on the bus, the reader follows GNOME's setting (an in-memory backend here).
#include "src/title_bar.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/main_loop.h"
#include "engine/desktop_appearance_reader.h"

namespace tilvesen::runner {
namespace {

using engine::DesktopAppearanceReader;

TEST(TitleBarTest, FollowsTheDesktopSchemeUntilTheAppSetsItAndAgainOnTheNextChange) {
  setenv("GSETTINGS_BACKEND", "memory", 1);
  gtk_init(nullptr, nullptr);
  GSettings* gnome = g_settings_new("org.gnome.desktop.interface");
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Tilvesen");
  auto bar = std::make_unique<TitleBar>(GTK_WINDOW(window));
  // A header bar gives the window its own title: the window's stays.
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Tilvesen");
  GtkStyleContext* header = gtk_widget_get_style_context(gtk_window_get_titlebar(GTK_WINDOW(window)));
  auto scheme = [] { return DesktopAppearanceReader::Get().current().colorScheme; };
  // No portal answers, so the reader falls back to the setting, "default" at first.
  ASSERT_TRUE(testing::RunUntil([&] { return scheme() == 0u; }));
  EXPECT_EQ(bar->IsDark(), false);

  g_settings_set_string(gnome, "color-scheme", "prefer-dark");
  ASSERT_TRUE(testing::RunUntil([&] { return scheme() == 1u; }));
  EXPECT_EQ(bar->IsDark(), true);
  EXPECT_TRUE(gtk_style_context_has_class(header, "tilvesen-dark"));

  // The app's theme wins until the desktop changes again.
  bar->SetDark(false);
  testing::Drain();
  EXPECT_EQ(bar->IsDark(), false);
  EXPECT_FALSE(gtk_style_context_has_class(header, "tilvesen-dark"));
  g_settings_set_string(gnome, "color-scheme", "prefer-light");
  ASSERT_TRUE(testing::RunUntil([&] { return scheme() == 2u; }));
  g_settings_set_string(gnome, "color-scheme", "prefer-dark");
  ASSERT_TRUE(testing::RunUntil([&] { return scheme() == 1u; }));
  EXPECT_EQ(bar->IsDark(), true);

  // A second reader of the same preferences sees the same value: there is one.
  int heard = 0;
  const int id = DesktopAppearanceReader::Get().AddListener([&] { ++heard; });
  g_settings_set_string(gnome, "color-scheme", "default");
  ASSERT_TRUE(testing::RunUntil([&] { return scheme() == 0u; }));
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(bar->IsDark(), false);
  DesktopAppearanceReader::Get().RemoveListener(id);

  bar.reset();
  gtk_widget_destroy(window);
  g_object_unref(gnome);
}

}  // namespace
}  // namespace tilvesen::runner
