#pragma once

#include <gtk/gtk.h>

#include <string>

#include "src/core/app_theme.h"

namespace tilvesen::testing {

// A theme's CSS on the display for the life of the object, as the root installs it.
class ThemeCss {
 public:
  explicit ThemeCss(const AppTheme& theme) : _provider(gtk_css_provider_new()) {
    const std::string css = theme.css();
    gtk_css_provider_load_from_data(_provider, css.c_str(), -1);
    gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(_provider),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  ThemeCss(const ThemeCss&) = delete;
  ThemeCss& operator=(const ThemeCss&) = delete;
  ~ThemeCss() {
    gtk_style_context_remove_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(_provider));
    g_object_unref(_provider);
  }

 private:
  GtkCssProvider* _provider;
};

}  // namespace tilvesen::testing
