#pragma once

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <functional>

#include "engine/gobject_ptr.h"
#include "src/core/theme_selection.h"

namespace tilvesen {

// Follows the desktop's dark and high-contrast settings live: GtkSettings and the
// desktop's appearance preferences (engine/desktop_appearance_reader.h, the one
// reader the title bar follows too).
class DesktopAppearanceMonitor {
 public:
  // `changed` runs on the main loop whenever current() changes.
  explicit DesktopAppearanceMonitor(std::function<void()> changed);
  ~DesktopAppearanceMonitor();
  DesktopAppearanceMonitor(const DesktopAppearanceMonitor&) = delete;
  DesktopAppearanceMonitor& operator=(const DesktopAppearanceMonitor&) = delete;

  DesktopAppearance current() const { return desktopAppearanceFrom(_settings); }

 private:
  static void _onGtkSetting(GObject* object, GParamSpec* pspec, gpointer self);

  void _readGtkSettings();
  void _readDesktop();
  void _update();

  std::function<void()> _changed;
  DesktopSettings _settings;
  DesktopAppearance _last;
  engine::GObjectPtr<GtkSettings> _gtkSettings;
  gulong _darkHandler = 0;
  gulong _themeHandler = 0;
  int _listener = 0;
};

}  // namespace tilvesen
