#include "src/title_bar.h"

#include "engine/desktop_appearance_reader.h"
#include "engine/gobject_ptr.h"

namespace tilvesen::runner {
namespace {

constexpr const char* kDarkClass = "tilvesen-dark";
// The theme's light bar draws shadows under its text and icons and a light line below it; without
// a compositor GTK draws a light border around the window to resize by.
constexpr const char* kCss =
    "headerbar.tilvesen-dark { background: #202124; color: #ffffff; box-shadow: none; border-color: #101113; }\n"
    "headerbar.tilvesen-dark:backdrop { background: #2a2b2e; color: #c8c8c8; }\n"
    "headerbar.tilvesen-dark label, headerbar.tilvesen-dark button.titlebutton {\n"
    "  color: inherit; text-shadow: none; -gtk-icon-shadow: none; }\n"
    "headerbar.tilvesen-dark button.titlebutton:hover { background: #3c3d40; }\n"
    "window.tilvesen-dark.solid-csd decoration {\n"
    "  background-color: #101113; border-color: #101113; box-shadow: inset 0 0 0 3px #202124; }\n"
    "window.tilvesen-dark.solid-csd decoration:backdrop { box-shadow: inset 0 0 0 3px #2a2b2e; }\n";

void InstallCssOnce() {
  static bool installed = false;
  GdkScreen* screen = gdk_screen_get_default();
  if (installed || screen == nullptr) {
    return;
  }
  installed = true;
  // The screen keeps the provider.
  const engine::GObjectPtr<GtkCssProvider> provider(gtk_css_provider_new());
  gtk_css_provider_load_from_data(provider.get(), kCss, -1, nullptr);
  gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider.get()),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace

std::optional<bool> TitleBarDarkFromColorScheme(std::optional<uint32_t> scheme) {
  if (!scheme || *scheme > 2) {
    return std::nullopt;
  }
  // No preference counts as light: 0 and 2 give false, 1 gives true, while 3 or a missing value
  // gives no answer.
  return *scheme == 1;
}

std::optional<bool> TitleBarDarkFromGnomeColorScheme(const std::string& value) {
  return TitleBarDarkFromColorScheme(engine::ColorSchemeFromGnome(value));
}

TitleBar::TitleBar(GtkWindow* window) : window_(window) {
  InstallCssOnce();
  header_ = gtk_header_bar_new();
  // The window takes a header bar's title as its own, so the bar gets the window's first.
  gtk_header_bar_set_title(GTK_HEADER_BAR(header_), gtk_window_get_title(window_));
  gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(header_), TRUE);
  gtk_widget_show(header_);
  gtk_window_set_titlebar(window_, header_);
  engine::DesktopAppearanceReader& reader = engine::DesktopAppearanceReader::Get();
  listener_ = reader.AddListener([this] { FollowDesktop(); });
  FollowDesktop();
}

TitleBar::~TitleBar() { engine::DesktopAppearanceReader::Get().RemoveListener(listener_); }

void TitleBar::SetDark(bool dark) {
  dark_ = dark;
  for (GtkWidget* widget : {header_, GTK_WIDGET(window_)}) {
    GtkStyleContext* style = gtk_widget_get_style_context(widget);
    if (dark) {
      gtk_style_context_add_class(style, kDarkClass);
    } else {
      gtk_style_context_remove_class(style, kDarkClass);
    }
  }
}

// The desktop's preference as it is now; nothing readable leaves the bar as it is.
void TitleBar::FollowDesktop() {
  const std::optional<uint32_t> scheme = engine::DesktopAppearanceReader::Get().current().colorScheme;
  if (scheme == scheme_) {
    return;  // another preference changed
  }
  scheme_ = scheme;
  if (auto dark = TitleBarDarkFromColorScheme(scheme)) {
    SetDark(*dark);
  }
}

}  // namespace tilvesen::runner
