#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <optional>
#include <string>


namespace tilvesen::runner {

// The desktop's "org.freedesktop.appearance color-scheme": 0 no preference, 1 prefer dark,
// 2 prefer light. Nothing readable leaves the title bar as it is.
std::optional<bool> TitleBarDarkFromColorScheme(std::optional<uint32_t> scheme);
// The GNOME setting of the same name, for desktops without the settings portal.
std::optional<bool> TitleBarDarkFromGnomeColorScheme(const std::string& value);

// Keeps one window's title bar light or dark: it follows the desktop's colour-scheme preference
// (engine/desktop_appearance_reader.h), and the app may set it from its own theme; whichever was
// set last shows.
class TitleBar {
 public:
  explicit TitleBar(GtkWindow* window);
  ~TitleBar();
  TitleBar(const TitleBar&) = delete;
  TitleBar& operator=(const TitleBar&) = delete;

  void SetDark(bool dark);
  std::optional<bool> IsDark() const { return dark_; }

 private:
  void FollowDesktop();

  GtkWindow* window_;
  GtkWidget* header_ = nullptr;
  std::optional<bool> dark_;
  std::optional<uint32_t> scheme_;  // the desktop's preference last followed
  int listener_ = 0;
};

}  // namespace tilvesen::runner
