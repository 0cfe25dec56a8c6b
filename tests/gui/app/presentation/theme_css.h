#pragma once

#include <gtk/gtk.h>

#include <string>

#include "engine/gobject_ptr.h"
#include "src/core/app_theme.h"

namespace tilvesen::testing {

// A theme's CSS on the screen for the life of the object, as the root installs it.
class ThemeCss {
 public:
  explicit ThemeCss(const AppTheme& theme) : _provider(gtk_css_provider_new()) {
    const std::string css = theme.css();
    gtk_css_provider_load_from_data(_provider.get(), css.c_str(), -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(_provider.get()),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  ThemeCss(const ThemeCss&) = delete;
  ThemeCss& operator=(const ThemeCss&) = delete;
  ~ThemeCss() {
    gtk_style_context_remove_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(_provider.get()));
  }

 private:
  engine::GObjectPtr<GtkCssProvider> _provider;
};

}  // namespace tilvesen::testing
