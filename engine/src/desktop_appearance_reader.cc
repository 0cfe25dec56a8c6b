/*
 * Keeps the desktop's colour scheme and contrast in one process-wide reader and calls its
 * listeners when either changes. Start asks for the session bus; OnBus then subscribes to the
 * portal's change signal and requests both values. Replies and signals meet in Apply, which stores
 * a value and notifies only if it differs. Without a bus, or when the colour scheme cannot be
 * read, GNOME's own setting feeds the same Apply. Answers arrive later through the main loop, so a
 * new reader starts without them.
 */
#include "engine/desktop_appearance_reader.h"

#include <gio/gio.h>

#include <cstring>
#include <memory>
#include <vector>

namespace tilvesen::engine {
namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* kAppearance = "org.freedesktop.appearance";
constexpr const char* kGnomeInterface = "org.gnome.desktop.interface";

// The portal wraps the value in one or two variants, depending on its version.
std::optional<uint32_t> Number(GVariant* value) {
  // Takes its own reference so that each round can drop the level it leaves. A uint32 1 wrapped
  // twice comes out as 1, any other type as nullopt.
  GVariant* current = g_variant_ref(value);
  while (g_variant_is_of_type(current, G_VARIANT_TYPE_VARIANT)) {
    GVariant* inner = g_variant_get_variant(current);
    g_variant_unref(current);
    current = inner;
  }
  std::optional<uint32_t> number;
  if (g_variant_is_of_type(current, G_VARIANT_TYPE_UINT32)) {
    number = g_variant_get_uint32(current);
  }
  g_variant_unref(current);
  return number;
}

// Made by Read and freed by OnPortalRead; it carries the key because the reply does not name it.
struct PortalRead {
  GDBusConnection* bus;
  const char* key;
};

void OnPortalRead(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PortalRead> read(static_cast<PortalRead*>(data));
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
  DesktopAppearanceReader& reader = DesktopAppearanceReader::Get();
  // A failed contrast read changes nothing, since the GNOME setting can replace only the colour
  // scheme.
  if (reply == nullptr) {
    if (std::strcmp(read->key, "color-scheme") == 0) {
      reader.FallBackToGnome();
    }
    return;
  }
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  reader.Apply(read->key, Number(value));
  g_variant_unref(value);
  g_variant_unref(reply);
}

void OnPortalSignal(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
                    gpointer) {
  // Subscribing fixes no argument types, so they are checked before unpacking. The &s strings
  // point into parameters; value is a reference to release.
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) {
    return;
  }
  const char* ns = nullptr;
  const char* key = nullptr;
  GVariant* value = nullptr;
  g_variant_get(parameters, "(&s&sv)", &ns, &key, &value);
  if (std::strcmp(ns, kAppearance) == 0) {
    DesktopAppearanceReader::Get().Apply(key, Number(value));
  }
  g_variant_unref(value);
}

void Read(GDBusConnection* bus, const char* key) {
  g_dbus_connection_call(bus, kPortalName, kPortalPath, kSettingsInterface, "Read",
                         g_variant_new("(ss)", kAppearance, key), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, 2000,
                         nullptr, OnPortalRead, new PortalRead{bus, key});
}

void OnBus(GObject*, GAsyncResult* result, gpointer) {
  // The connection is kept for the life of the process, as the reader is.
  GDBusConnection* bus = g_bus_get_finish(result, nullptr);
  if (bus == nullptr) {
    DesktopAppearanceReader::Get().FallBackToGnome();
    return;
  }
  // Subscribed before reading, so that a change between the two is not missed.
  g_dbus_connection_signal_subscribe(bus, kPortalName, kSettingsInterface, "SettingChanged", kPortalPath, kAppearance,
                                     G_DBUS_SIGNAL_FLAGS_NONE, OnPortalSignal, nullptr, nullptr);
  Read(bus, "color-scheme");
  Read(bus, "contrast");
}

void OnGnomeChanged(GSettings* settings, const char*, gpointer) {
  char* value = g_settings_get_string(settings, "color-scheme");
  DesktopAppearanceReader::Get().Apply("color-scheme", ColorSchemeFromGnome(value != nullptr ? value : ""));
  g_free(value);
}

}  // namespace

// Yields the portal's numbers, so both sources can share Apply; an unknown word becomes nullopt,
// which clears the value.
std::optional<uint32_t> ColorSchemeFromGnome(const std::string& value) {
  if (value == "default") {
    return 0;
  }
  if (value == "prefer-dark") {
    return 1;
  }
  if (value == "prefer-light") {
    return 2;
  }
  return std::nullopt;
}

DesktopAppearanceReader& DesktopAppearanceReader::Get() {
  // Lives as long as the process: the bus and settings callbacks refer to it.
  static DesktopAppearanceReader* reader = [] {
    auto* created = new DesktopAppearanceReader();
    // Only sends a request: OnBus itself calls Get, which must not be entered again during this
    // initialisation.
    created->Start();
    return created;
  }();
  return *reader;
}

void DesktopAppearanceReader::Start() { g_bus_get(G_BUS_TYPE_SESSION, nullptr, OnBus, nullptr); }

int DesktopAppearanceReader::AddListener(std::function<void()> changed) {
  const int id = nextId_++;
  listeners_[id] = std::move(changed);
  return id;
}

void DesktopAppearanceReader::RemoveListener(int id) { listeners_.erase(id); }

void DesktopAppearanceReader::Apply(const char* key, std::optional<uint32_t> value) {
  // Changed as a copy to compare: a read and a signal that both bring 1 notify once.
  DesktopAppearancePreferences next = current_;
  if (std::strcmp(key, "color-scheme") == 0) {
    next.colorScheme = value;
  } else if (std::strcmp(key, "contrast") == 0) {
    next.contrast = value;
  } else {
    return;
  }
  if (next == current_) {
    return;
  }
  current_ = next;
  // A listener may remove itself or another one.
  std::vector<int> ids;
  for (const auto& [id, listener] : listeners_) {
    ids.push_back(id);
  }
  for (int id : ids) {
    const auto it = listeners_.find(id);
    if (it != listeners_.end()) {
      // The copy keeps the function alive while it runs, even if it removes its own entry.
      const std::function<void()> listener = it->second;
      listener();
    }
  }
}

void DesktopAppearanceReader::FallBackToGnome() {
  if (gnome_) {
    return;
  }
  gnome_ = true;
  GSettingsSchemaSource* schemas = g_settings_schema_source_get_default();
  // g_settings_new aborts the process when the schema is not installed, and so does reading an
  // absent key, hence both tests.
  GSettingsSchema* schema =
      schemas != nullptr ? g_settings_schema_source_lookup(schemas, kGnomeInterface, TRUE) : nullptr;
  if (schema == nullptr) {
    return;
  }
  const bool hasKey = g_settings_schema_has_key(schema, "color-scheme");
  g_settings_schema_unref(schema);
  if (!hasKey) {
    return;
  }
  // Kept for the life of the process, as the reader is.
  GSettings* settings = g_settings_new(kGnomeInterface);
  g_signal_connect(settings, "changed::color-scheme", G_CALLBACK(OnGnomeChanged), nullptr);
  // Fetches the present value; GSettings also reports later changes only for a key read after the
  // handler was connected.
  OnGnomeChanged(settings, "color-scheme", nullptr);
}

}  // namespace tilvesen::engine
