/*
 * Merges two live sources, GtkSettings and the shared desktop reader, into one settings record and
 * reports when the appearance derived from it changes. Each source's callback refreshes its own
 * fields and then calls _update(), which compares the result with the last one and drops changes
 * that make no difference.
 */
#include "src/core/desktop_appearance_monitor.h"

#include "engine/desktop_appearance_reader.h"

namespace tilvesen {

DesktopAppearanceMonitor::DesktopAppearanceMonitor(std::function<void()> changed)
    : _changed(std::move(changed)) {
  _gtkSettings = engine::RefObject(gtk_settings_get_default());
  if (_gtkSettings) {
    _darkHandler = g_signal_connect(_gtkSettings.get(), "notify::gtk-application-prefer-dark-theme",
                                    G_CALLBACK(_onGtkSetting), this);
    _themeHandler = g_signal_connect(_gtkSettings.get(), "notify::gtk-theme-name", G_CALLBACK(_onGtkSetting), this);
    _readGtkSettings();
  }
  _readDesktop();
  // Taken after both reads, so the first notification is compared with the real starting state and
  // not with a default one.
  _last = current();
  _listener = engine::DesktopAppearanceReader::Get().AddListener([this] {
    _readDesktop();
    _update();
  });
}

DesktopAppearanceMonitor::~DesktopAppearanceMonitor() {
  // The listener and both signal handlers hold a bare pointer to this object, so all three must be
  // gone before its members are.
  engine::DesktopAppearanceReader::Get().RemoveListener(_listener);
  if (_gtkSettings) {
    g_signal_handler_disconnect(_gtkSettings.get(), _darkHandler);
    g_signal_handler_disconnect(_gtkSettings.get(), _themeHandler);
    _gtkSettings.reset();
  }
}

void DesktopAppearanceMonitor::_readGtkSettings() {
  gboolean preferDark = FALSE;
  char* themeName = nullptr;
  // g_object_get hands out a newly allocated copy of the string, hence the g_free below.
  g_object_get(_gtkSettings.get(), "gtk-application-prefer-dark-theme", &preferDark, "gtk-theme-name", &themeName,
               nullptr);
  _settings.gtkPreferDark = preferDark;
  _settings.gtkThemeName = themeName != nullptr ? themeName : "";
  g_free(themeName);
}

void DesktopAppearanceMonitor::_onGtkSetting(GObject*, GParamSpec*, gpointer self) {
  auto* monitor = static_cast<DesktopAppearanceMonitor*>(self);
  monitor->_readGtkSettings();
  monitor->_update();
}

void DesktopAppearanceMonitor::_readDesktop() {
  const engine::DesktopAppearancePreferences& desktop = engine::DesktopAppearanceReader::Get().current();
  _settings.colorScheme = desktop.colorScheme;
  _settings.contrast = desktop.contrast;
}

void DesktopAppearanceMonitor::_update() {
  const DesktopAppearance now = current();
  if (now == _last) {
    return;
  }
  // Stored before the callback runs, so an update nested inside it compares with the new value.
  _last = now;
  if (_changed) {
    _changed();
  }
}

}  // namespace tilvesen
