#include "src/title_bar.h"

#include "engine/desktop_appearance_reader.h"
#include "engine/gobject_ptr.h"

namespace tilvesen::runner {
namespace {

constexpr const char* kDarkClass = "tilvesen-dark";
constexpr const char* kCss =
    "headerbar.tilvesen-dark { background: #202124; color: #ffffff; box-shadow: none; }\n"
    "headerbar.tilvesen-dark:backdrop { background: #2a2b2e; color: #c8c8c8; }\n"
    "headerbar.tilvesen-dark windowcontrols button { color: #ffffff; }\n";

void InstallCssOnce() {
  static bool installed = false;
  GdkDisplay* display = gdk_display_get_default();
  if (installed || display == nullptr) {
    return;
  }
  installed = true;
  // The display keeps the provider.
  const engine::GObjectPtr<GtkCssProvider> provider(gtk_css_provider_new());
  gtk_css_provider_load_from_data(provider.get(), kCss, -1);
  gtk_style_context_add_provider_for_display(display, GTK_STYLE_PROVIDER(provider.get()),
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace

std::optional<bool> TitleBarDarkFromColorScheme(std::optional<uint32_t> scheme) {
  if (!scheme || *scheme > 2) {
    return std::nullopt;
  }
  return *scheme == 1;
}

std::optional<bool> TitleBarDarkFromGnomeColorScheme(const std::string& value) {
  return TitleBarDarkFromColorScheme(engine::ColorSchemeFromGnome(value));
}

TitleBar::TitleBar(GtkWindow* window) : window_(window) {
  InstallCssOnce();
  header_ = gtk_header_bar_new();
  gtk_window_set_titlebar(window_, header_);
  engine::DesktopAppearanceReader& reader = engine::DesktopAppearanceReader::Get();
  listener_ = reader.AddListener([this] { FollowDesktop(); });
  FollowDesktop();
}

TitleBar::~TitleBar() { engine::DesktopAppearanceReader::Get().RemoveListener(listener_); }

void TitleBar::SetDark(bool dark) {
  dark_ = dark;
  if (dark) {
    gtk_widget_add_css_class(header_, kDarkClass);
  } else {
    gtk_widget_remove_css_class(header_, kDarkClass);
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
