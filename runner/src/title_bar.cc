/*
 * Gives a window a GTK header bar and switches a CSS class on it as the desktop's colour scheme or
 * the app asks. Construction starts an asynchronous chain: connect to the settings portal,
 * subscribe to its changes, then read the current value; when the read brings no reply, the GNOME
 * setting is used if it exists. Both desktop paths and the app end in SetDark. The callbacks carry
 * a plain pointer to the object, so the destructor has to cancel the pending calls and disconnect
 * the handlers.
 */
#include "title_bar.h"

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
  // Set only once a display exists, so a call made without one leaves the next title bar to try
  // again.
  installed = true;
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, kCss, -1);
  gtk_style_context_add_provider_for_display(display, GTK_STYLE_PROVIDER(provider),
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

// The portal wraps the value in one or two variants, depending on its version.
std::optional<uint32_t> UnwrapScheme(GVariant* value) {
  // An own reference lets each turn release the level it leaves without taking the caller's value
  // away. A uint32 1 inside two variants takes two turns and gives 1; a string inside gives no
  // value.
  GVariant* current = g_variant_ref(value);
  while (g_variant_is_of_type(current, G_VARIANT_TYPE_VARIANT)) {
    GVariant* inner = g_variant_get_variant(current);
    g_variant_unref(current);
    current = inner;
  }
  std::optional<uint32_t> scheme;
  if (g_variant_is_of_type(current, G_VARIANT_TYPE_UINT32)) {
    scheme = g_variant_get_uint32(current);
  }
  g_variant_unref(current);
  return scheme;
}

// Callbacks test this before they touch their data pointer, because after a cancellation the
// TitleBar may already be gone.
bool IsCancelled(const GError* error) { return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED); }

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
  if (value == "prefer-dark") {
    return true;
  }
  if (value == "prefer-light" || value == "default") {
    return false;
  }
  return std::nullopt;
}

TitleBar::TitleBar(GtkWindow* window)
    : window_(window), cancellable_(g_cancellable_new()) {
  InstallCssOnce();
  header_ = gtk_header_bar_new();
  gtk_window_set_titlebar(window_, header_);
  FollowDesktop();
}

TitleBar::~TitleBar() {
  // A cancelled call still runs its callback later, from the main loop; the error it then carries
  // makes the callback return early.
  g_cancellable_cancel(cancellable_.get());
  if (portal_) {
    g_signal_handlers_disconnect_by_data(portal_.get(), this);
  }
  if (gnomeSettings_) {
    g_signal_handlers_disconnect_by_data(gnomeSettings_.get(), this);
  }
}

void TitleBar::SetDark(bool dark) {
  dark_ = dark;
  if (dark) {
    gtk_widget_add_css_class(header_, kDarkClass);
  } else {
    gtk_widget_remove_css_class(header_, kDarkClass);
  }
}

void TitleBar::ApplyDesktopScheme(std::optional<uint32_t> scheme) {
  if (auto dark = TitleBarDarkFromColorScheme(scheme)) {
    SetDark(*dark);
  }
}

void TitleBar::FollowDesktop() {
  g_dbus_proxy_new_for_bus(
      G_BUS_TYPE_SESSION, G_DBUS_PROXY_FLAGS_NONE, nullptr, "org.freedesktop.portal.Desktop",
      "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings", cancellable_.get(),
      [](GObject*, GAsyncResult* result, gpointer data) {
        GError* error = nullptr;
        GDBusProxy* proxy = g_dbus_proxy_new_for_bus_finish(result, &error);
        if (IsCancelled(error)) {
          g_error_free(error);
          return;
        }
        auto* self = static_cast<TitleBar*>(data);
        // Without a proxy there is no call to finish, so the null source sends OnPortalRead
        // straight to the GNOME setting.
        if (proxy == nullptr) {
          g_clear_error(&error);
          OnPortalRead(nullptr, nullptr, self);
          return;
        }
        self->portal_ = engine::GObjectPtr<GDBusProxy>(proxy);
        // Connected before the read is sent, so a change made in between is not missed.
        g_signal_connect(proxy, "g-signal", G_CALLBACK(&TitleBar::OnPortalSignal), self);
        g_dbus_proxy_call(proxy, "Read", g_variant_new("(ss)", "org.freedesktop.appearance", "color-scheme"),
                          G_DBUS_CALL_FLAGS_NONE, 2000, self->cancellable_.get(), &TitleBar::OnPortalRead, self);
      },
      this);
}

// Reads the portal's answer; without one, falls back to the GNOME setting, if the desktop has it.
void TitleBar::OnPortalRead(GObject* source, GAsyncResult* result, gpointer data) {
  GVariant* reply = nullptr;
  if (source != nullptr) {
    GError* error = nullptr;
    reply = g_dbus_proxy_call_finish(G_DBUS_PROXY(source), result, &error);
    if (IsCancelled(error)) {
      g_error_free(error);
      return;
    }
    g_clear_error(&error);
  }
  auto* self = static_cast<TitleBar*>(data);
  // Any reply settles the matter: one without a usable number leaves the title bar alone and does
  // not lead to the GNOME setting.
  if (reply != nullptr) {
    GVariant* value = g_variant_get_child_value(reply, 0);
    self->ApplyDesktopScheme(UnwrapScheme(value));
    g_variant_unref(value);
    g_variant_unref(reply);
    return;
  }
  // g_settings_new aborts the program when the schema is not installed, and so does reading an
  // unknown key, so both are looked up first.
  GSettingsSchemaSource* schemas = g_settings_schema_source_get_default();
  GSettingsSchema* schema =
      schemas ? g_settings_schema_source_lookup(schemas, "org.gnome.desktop.interface", TRUE) : nullptr;
  if (schema == nullptr) {
    return;
  }
  bool hasKey = g_settings_schema_has_key(schema, "color-scheme");
  g_settings_schema_unref(schema);
  if (!hasKey) {
    return;
  }
  self->gnomeSettings_ = engine::GObjectPtr<GSettings>(g_settings_new("org.gnome.desktop.interface"));
  g_signal_connect(self->gnomeSettings_.get(), "changed::color-scheme", G_CALLBACK(&TitleBar::OnGnomeSettingChanged),
                   self);
  // Applies the current value, since the signal reports only changes. GSettings also promises the
  // signal only for keys read after the handler was connected, so this order matters.
  OnGnomeSettingChanged(self->gnomeSettings_.get(), "color-scheme", self);
}

void TitleBar::OnPortalSignal(GDBusProxy*, const char*, const char* signal, GVariant* parameters, gpointer data) {
  // The type check has to come before g_variant_get, whose format string must match the value.
  if (g_strcmp0(signal, "SettingChanged") != 0 || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) {
    return;
  }
  const char* ns = nullptr;
  const char* key = nullptr;
  GVariant* value = nullptr;
  // The two strings are borrowed from parameters and must not be freed; the variant is a new
  // reference and is released below.
  g_variant_get(parameters, "(&s&sv)", &ns, &key, &value);
  if (g_strcmp0(ns, "org.freedesktop.appearance") == 0 && g_strcmp0(key, "color-scheme") == 0) {
    static_cast<TitleBar*>(data)->ApplyDesktopScheme(UnwrapScheme(value));
  }
  g_variant_unref(value);
}

void TitleBar::OnGnomeSettingChanged(GSettings* settings, const char*, gpointer data) {
  char* value = g_settings_get_string(settings, "color-scheme");
  auto dark = TitleBarDarkFromGnomeColorScheme(value ? value : "");
  g_free(value);
  if (dark) {
    static_cast<TitleBar*>(data)->SetDark(*dark);
  }
}

}  // namespace tilvesen::runner
