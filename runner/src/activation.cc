#include "src/activation.h"

#include <gdk/gdkwayland.h>
#include <gdk/gdkx.h>

#include <string>

namespace tilvesen::runner {

namespace {

// This start's token, where it came without a startup id (GDK has taken that one already).
std::string& StartToken() {
  static std::string token;
  return token;
}

}  // namespace

void AdoptActivationToken() {
  const char* token = g_getenv("XDG_ACTIVATION_TOKEN");
  const char* id = g_getenv("DESKTOP_STARTUP_ID");
  if (token != nullptr && *token != '\0' && (id == nullptr || *id == '\0') && g_utf8_validate(token, -1, nullptr)) {
    StartToken() = token;
  }
  g_unsetenv("XDG_ACTIVATION_TOKEN");
}

namespace {

void SetStartupId(GdkDisplay* display, const char* id) {
  if (display == nullptr) {
    return;
  }
  if (GDK_IS_WAYLAND_DISPLAY(display)) {
    gdk_wayland_display_set_startup_notification_id(display, id);
  } else if (GDK_IS_X11_DISPLAY(display)) {
    gdk_x11_display_set_startup_notification_id(display, id);
  }
}

struct TilvesenApplication {
  GtkApplication parent;
};
struct TilvesenApplicationClass {
  GtkApplicationClass parent_class;
};

G_DEFINE_TYPE(TilvesenApplication, tilvesen_application, GTK_TYPE_APPLICATION)

// The token of an activation that has no startup id, which GTK already handles.
const char* TokenOnly(GVariant* platformData) {
  const char* id = nullptr;
  if (platformData == nullptr || g_variant_lookup(platformData, "desktop-startup-id", "&s", &id)) {
    return nullptr;
  }
  const char* token = nullptr;
  return g_variant_lookup(platformData, "activation-token", "&s", &token) && *token != '\0' ? token : nullptr;
}

// The first instance: its first window is raised with its own start's token.
void tilvesen_application_startup(GApplication* application) {
  G_APPLICATION_CLASS(tilvesen_application_parent_class)->startup(application);
  if (!StartToken().empty()) {
    SetStartupId(gdk_display_get_default(), StartToken().c_str());
  }
}

// A second start hands its token on to the first, as GTK does with a startup id.
void tilvesen_application_add_platform_data(GApplication* application, GVariantBuilder* builder) {
  G_APPLICATION_CLASS(tilvesen_application_parent_class)->add_platform_data(application, builder);
  if (!StartToken().empty()) {
    g_variant_builder_add(builder, "{sv}", "activation-token", g_variant_new_string(StartToken().c_str()));
  }
}

// The next request to raise a window goes with it (gtk_window_present).
void tilvesen_application_before_emit(GApplication* application, GVariant* platformData) {
  G_APPLICATION_CLASS(tilvesen_application_parent_class)->before_emit(application, platformData);
  if (const char* token = TokenOnly(platformData)) {
    SetStartupId(gdk_display_get_default(), token);
  }
}

void tilvesen_application_after_emit(GApplication* application, GVariant* platformData) {
  G_APPLICATION_CLASS(tilvesen_application_parent_class)->after_emit(application, platformData);
  const char* token = TokenOnly(platformData);
  if (GdkDisplay* display = gdk_display_get_default(); token != nullptr && display != nullptr) {
    gdk_display_notify_startup_complete(display, token);
  }
}

void tilvesen_application_class_init(TilvesenApplicationClass* klass) {
  GApplicationClass* application = G_APPLICATION_CLASS(klass);
  application->startup = &tilvesen_application_startup;
  application->add_platform_data = &tilvesen_application_add_platform_data;
  application->before_emit = &tilvesen_application_before_emit;
  application->after_emit = &tilvesen_application_after_emit;
}

void tilvesen_application_init(TilvesenApplication*) {}

}  // namespace

GtkApplication* NewApplication(const char* id, GApplicationFlags flags) {
  return GTK_APPLICATION(g_object_new(tilvesen_application_get_type(), "application-id", id, "flags", flags, nullptr));
}

}  // namespace tilvesen::runner
