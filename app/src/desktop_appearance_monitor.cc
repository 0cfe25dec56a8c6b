/*
 * Watches the desktop's dark, theme and contrast settings and calls back when the appearance drawn
 * from them changes. GtkSettings is read at once and then followed by signals; the settings portal
 * is reached asynchronously over the session bus, first by two reads and then by its change
 * signal. Both sources write into one settings record and then run the same update step, which
 * drops repeats. The asynchronous calls share a cancellable, which tells their callbacks that the
 * monitor has gone.
 */
#include "src/desktop_appearance_monitor.h"

#include <cstring>

namespace tilvesen {
namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* kAppearance = "org.freedesktop.appearance";

// One pending portal read: the monitor may be gone when it completes, which
// the cancellable tells.
struct PortalRead {
  DesktopAppearanceMonitor* monitor;
  // Only the pointer is kept until the reply arrives, so the key must be a string that lives that
  // long, such as a literal.
  const char* key;
};

// The portal's "Read" wraps the value in one or two variants.
GVariant* unwrap(GVariant* value) {
  // Takes a reference of its own, so each turn of the loop can release the outer value alike. The
  // caller must unref the result and still owns what it passed in.
  GVariant* current = g_variant_ref(value);
  while (g_variant_is_of_type(current, G_VARIANT_TYPE_VARIANT)) {
    GVariant* inner = g_variant_get_variant(current);
    g_variant_unref(current);
    current = inner;
  }
  return current;
}

}  // namespace

DesktopAppearanceMonitor::DesktopAppearanceMonitor(std::function<void()> changed)
    : _changed(std::move(changed)), _cancellable(g_cancellable_new()) {
  _gtkSettings = gtk_settings_get_default();
  if (_gtkSettings != nullptr) {
    g_object_ref(_gtkSettings);
    _darkHandler = g_signal_connect(_gtkSettings, "notify::gtk-application-prefer-dark-theme",
                                    G_CALLBACK(_onGtkSetting), this);
    _themeHandler = g_signal_connect(_gtkSettings, "notify::gtk-theme-name", G_CALLBACK(_onGtkSetting), this);
    _readGtkSettings();
  }
  // Sets the baseline before any portal answer, so the first portal value leads to a callback only
  // if it changes the appearance. The constructor itself does not call back.
  _last = current();
  g_bus_get(G_BUS_TYPE_SESSION, _cancellable, _onBus, this);
}

DesktopAppearanceMonitor::~DesktopAppearanceMonitor() {
  // Pending callbacks still run after this, holding a pointer to a destroyed monitor. They finish
  // with a cancelled error and must check their result before touching that pointer.
  g_cancellable_cancel(_cancellable);
  if (_bus != nullptr) {
    if (_portalSubscription != 0) {
      g_dbus_connection_signal_unsubscribe(_bus, _portalSubscription);
    }
    g_object_unref(_bus);
  }
  if (_gtkSettings != nullptr) {
    // The settings object outlives the monitor, so handlers left connected would be called with a
    // dangling pointer.
    g_signal_handler_disconnect(_gtkSettings, _darkHandler);
    g_signal_handler_disconnect(_gtkSettings, _themeHandler);
    g_object_unref(_gtkSettings);
  }
  g_object_unref(_cancellable);
}

void DesktopAppearanceMonitor::_readGtkSettings() {
  gboolean preferDark = FALSE;
  char* themeName = nullptr;
  // g_object_get hands over a copy of the string, which must be freed; the name may also be null.
  g_object_get(_gtkSettings, "gtk-application-prefer-dark-theme", &preferDark, "gtk-theme-name", &themeName,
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

void DesktopAppearanceMonitor::_onBus(GObject*, GAsyncResult* result, gpointer self) {
  GDBusConnection* bus = g_bus_get_finish(result, nullptr);
  if (bus == nullptr) {
    return;  // no session bus (or the monitor is gone): GtkSettings alone
  }
  auto* monitor = static_cast<DesktopAppearanceMonitor*>(self);
  // The reference from g_bus_get_finish is kept here and released in the destructor.
  monitor->_bus = bus;
  // Subscribes before reading, so a change made between the two steps is not missed. The last
  // string filters on the signal's first argument, the namespace.
  monitor->_portalSubscription = g_dbus_connection_signal_subscribe(
      bus, kPortalName, kSettingsInterface, "SettingChanged", kPortalPath, kAppearance, G_DBUS_SIGNAL_FLAGS_NONE,
      _onPortalSignal, monitor, nullptr);
  monitor->_readPortal("color-scheme");
  monitor->_readPortal("contrast");
}

void DesktopAppearanceMonitor::_readPortal(const char* key) {
  // Owned by the pending call; _onPortalRead deletes it on success and on failure. The call gives
  // up after 2000 ms.
  auto* read = new PortalRead{this, key};
  // No auto-start: a desktop without a portal simply has none.
  g_dbus_connection_call(_bus, kPortalName, kPortalPath, kSettingsInterface, "Read",
                         g_variant_new("(ss)", kAppearance, key), G_VARIANT_TYPE("(v)"),
                         G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, _cancellable, _onPortalRead, read);
}

void DesktopAppearanceMonitor::_onPortalRead(GObject* source, GAsyncResult* result, gpointer data) {
  auto* read = static_cast<PortalRead*>(data);
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (reply == nullptr) {
    // Cancelled means the monitor is gone; any other error means no portal.
    g_error_free(error);
    // Only the record is freed here; read->monitor must not be followed on this path, as it may
    // dangle.
    delete read;
    return;
  }
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  read->monitor->_applyPortalValue(read->key, value);
  g_variant_unref(value);
  g_variant_unref(reply);
  // Each reply updates separately, so the two initial reads can cause two callbacks.
  read->monitor->_update();
  delete read;
}

void DesktopAppearanceMonitor::_onPortalSignal(GDBusConnection*, const char*, const char*, const char*,
                                               const char*, GVariant* parameters, gpointer self) {
  // g_variant_get needs a matching format, so a signal of another shape is dropped before
  // unpacking.
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) {
    return;
  }
  const char* ns = nullptr;
  const char* key = nullptr;
  GVariant* value = nullptr;
  // "&s" borrows the strings from the parameters, while "v" yields a new reference; hence only the
  // value is released.
  g_variant_get(parameters, "(&s&sv)", &ns, &key, &value);
  auto* monitor = static_cast<DesktopAppearanceMonitor*>(self);
  if (std::strcmp(ns, kAppearance) == 0) {
    monitor->_applyPortalValue(key, value);
    monitor->_update();
  }
  g_variant_unref(value);
}

void DesktopAppearanceMonitor::_applyPortalValue(const char* key, GVariant* value) {
  GVariant* plain = unwrap(value);
  // Stays empty when the value is not a uint32, so an unexpected type clears the earlier setting
  // instead of keeping it. Keys other than the two below change nothing.
  std::optional<uint32_t> number;
  if (g_variant_is_of_type(plain, G_VARIANT_TYPE_UINT32)) {
    number = g_variant_get_uint32(plain);
  }
  g_variant_unref(plain);
  if (std::strcmp(key, "color-scheme") == 0) {
    _settings.colorScheme = number;
  } else if (std::strcmp(key, "contrast") == 0) {
    _settings.contrast = number;
  }
}

void DesktopAppearanceMonitor::_update() {
  const DesktopAppearance now = current();
  if (now == _last) {
    return;
  }
  // Stored before the callback, so an update triggered from inside it compares against the new
  // appearance and does not report the same change again.
  _last = now;
  if (_changed) {
    _changed();
  }
}

}  // namespace tilvesen
