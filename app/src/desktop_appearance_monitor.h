#pragma once

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <functional>

#include "src/theme_selection.h"

namespace tilvesen {

// Follows the desktop's dark and high-contrast settings live: GtkSettings and,
// where a desktop portal runs, its appearance settings.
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
  static void _onPortalSignal(GDBusConnection* connection, const char* sender, const char* path,
                              const char* interface, const char* signal, GVariant* parameters, gpointer self);
  static void _onBus(GObject* source, GAsyncResult* result, gpointer self);
  static void _onPortalRead(GObject* source, GAsyncResult* result, gpointer data);

  void _readGtkSettings();
  void _readPortal(const char* key);
  void _applyPortalValue(const char* key, GVariant* value);
  void _update();

  std::function<void()> _changed;
  DesktopSettings _settings;
  DesktopAppearance _last;
  GtkSettings* _gtkSettings = nullptr;
  gulong _darkHandler = 0;
  gulong _themeHandler = 0;
  GCancellable* _cancellable = nullptr;
  GDBusConnection* _bus = nullptr;
  guint _portalSubscription = 0;
};

}  // namespace tilvesen
