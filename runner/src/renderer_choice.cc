#include "src/renderer_choice.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <X11/Xlib.h>
#include <stdlib.h>
#include <unistd.h>
#include <wayland-client.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace tilvesen::runner {
namespace {

constexpr const char* kWebKitCpuRendering = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";
constexpr const char* kWebKitNoDmaBufRenderer = "WEBKIT_DISABLE_DMABUF_RENDERER";

bool HasWord(const char* list, std::string_view word) {
  if (list == nullptr) {
    return false;
  }
  std::string_view rest(list);
  while (!rest.empty()) {
    size_t end = rest.find(' ');
    if (rest.substr(0, end) == word) {
      return true;
    }
    if (end == std::string_view::npos) {
      break;
    }
    rest.remove_prefix(end + 1);
  }
  return false;
}

// The device behind an initialised display, when EGL can name it.
std::optional<bool> DeviceIsSoftware(EGLDisplay display) {
  if (!HasWord(eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS), "EGL_EXT_device_query")) {
    return std::nullopt;
  }
  auto queryDisplay =
      reinterpret_cast<PFNEGLQUERYDISPLAYATTRIBEXTPROC>(eglGetProcAddress("eglQueryDisplayAttribEXT"));
  auto queryDevice =
      reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(eglGetProcAddress("eglQueryDeviceStringEXT"));
  EGLAttrib device = 0;
  if (queryDisplay == nullptr || queryDevice == nullptr || !queryDisplay(display, EGL_DEVICE_EXT, &device) ||
      device == 0) {
    return std::nullopt;
  }
  return HasWord(queryDevice(reinterpret_cast<EGLDeviceEXT>(device), EGL_EXTENSIONS), "EGL_MESA_device_software");
}

// Whether EGL knows a device that is not a software rasterizer, without loading any driver; nothing
// when EGL cannot list its devices.
std::optional<bool> HasHardwareDevice() {
  if (!HasWord(eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS), "EGL_EXT_device_enumeration")) {
    return std::nullopt;
  }
  auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
  auto queryDevice =
      reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(eglGetProcAddress("eglQueryDeviceStringEXT"));
  std::array<EGLDeviceEXT, 16> devices{};
  EGLint count = 0;
  if (queryDevices == nullptr || queryDevice == nullptr ||
      !queryDevices(static_cast<EGLint>(devices.size()), devices.data(), &count)) {
    return std::nullopt;
  }
  for (EGLint i = 0; i < count; ++i) {
    if (!HasWord(queryDevice(devices[i], EGL_EXTENSIONS), "EGL_MESA_device_software")) {
      return true;
    }
  }
  return false;
}

// The slow way, for an EGL that cannot list its devices: load the display's driver and ask it.
DisplayGl ProbeEglDisplay(EGLenum platform, void* nativeDisplay) {
  EGLDisplay display = eglGetPlatformDisplay(platform, nativeDisplay, nullptr);
  if (display == EGL_NO_DISPLAY) {
    return DisplayGl::kNone;
  }
  EGLint major = 0;
  EGLint minor = 0;
  if (!eglInitialize(display, &major, &minor)) {
    return DisplayGl::kNone;
  }
  // A driver that does not say is taken for a GPU's: the defaults stay.
  bool software = DeviceIsSoftware(display).value_or(false);
  eglTerminate(display);
  eglReleaseThread();
  return software ? DisplayGl::kSoftware : DisplayGl::kHardware;
}

// GDK's Wayland backend connects only where a compositor's socket is.
bool WaylandSessionLikely() {
  const char* name = getenv("WAYLAND_DISPLAY");
  if (name != nullptr && *name != '\0') {
    return true;
  }
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  return runtime != nullptr && *runtime != '\0' && access((std::string(runtime) + "/wayland-0").c_str(), F_OK) == 0;
}

std::optional<DisplayGl> ProbeWayland(std::optional<bool> hardwareDevice) {
  if (!WaylandSessionLikely()) {
    return std::nullopt;
  }
  wl_display* connection = wl_display_connect(nullptr);
  if (connection == nullptr) {
    return std::nullopt;
  }
  // A compositor hands a GPU's buffers to its clients when there is one.
  DisplayGl gl = hardwareDevice.has_value() ? DisplayGl::kHardware
                                            : ProbeEglDisplay(EGL_PLATFORM_WAYLAND_KHR, connection);
  wl_display_disconnect(connection);
  return gl;
}

std::optional<DisplayGl> ProbeX11(std::optional<bool> hardwareDevice) {
  Display* connection = XOpenDisplay(nullptr);
  if (connection == nullptr) {
    return std::nullopt;
  }
  DisplayGl gl = DisplayGl::kSoftware;
  if (!hardwareDevice.has_value()) {
    gl = ProbeEglDisplay(EGL_PLATFORM_X11_KHR, connection);
  } else {
    // Without DRI a client of this X server can only rasterize in software (Xvfb, Xvnc, xrdp).
    int opcode = 0;
    int event = 0;
    int error = 0;
    bool direct = XQueryExtension(connection, "DRI3", &opcode, &event, &error) ||
                  XQueryExtension(connection, "DRI2", &opcode, &event, &error);
    gl = direct ? DisplayGl::kHardware : DisplayGl::kSoftware;
  }
  XCloseDisplay(connection);
  return gl;
}

// Which backends GDK_BACKEND lets GDK try, and whether X11 comes first.
struct BackendOrder {
  bool x11First;
  bool waylandAllowed;
  bool x11Allowed;
};

BackendOrder GdkBackendOrder() {
  // GDK tries Wayland before X11 unless GDK_BACKEND names one first.
  const char* backend = getenv("GDK_BACKEND");
  const bool any = backend == nullptr || *backend == '\0' || std::strchr(backend, '*') != nullptr;
  return BackendOrder{backend != nullptr && std::string_view(backend).starts_with("x11"),
                      any || std::strstr(backend, "wayland") != nullptr,
                      any || std::strstr(backend, "x11") != nullptr};
}

}  // namespace

DisplayPlatform LikelyDisplayPlatform() {
  const BackendOrder order = GdkBackendOrder();
  if (order.waylandAllowed && !order.x11First && WaylandSessionLikely()) {
    return DisplayPlatform::kWayland;
  }
  return DisplayPlatform::kX11;
}

DisplayGl ProbeDisplayGl() {
  std::optional<bool> hardwareDevice = HasHardwareDevice();
  if (hardwareDevice == false) {
    return DisplayGl::kSoftware;
  }
  const auto [x11First, waylandAllowed, x11Allowed] = GdkBackendOrder();
  if (!x11First && waylandAllowed) {
    if (auto gl = ProbeWayland(hardwareDevice)) {
      return *gl;
    }
  }
  if (x11Allowed) {
    if (auto gl = ProbeX11(hardwareDevice)) {
      return *gl;
    }
  }
  if (x11First && waylandAllowed) {
    if (auto gl = ProbeWayland(hardwareDevice)) {
      return *gl;
    }
  }
  return DisplayGl::kNone;
}

std::vector<EnvironmentVariable> RendererChoice(DisplayGl gl, DisplayPlatform platform,
                                                const std::function<const char*(const char*)>& lookup) {
  std::vector<EnvironmentVariable> chosen;
  if (gl == DisplayGl::kHardware) {
    return chosen;
  }
  if (lookup(kWebKitCpuRendering) == nullptr) {
    chosen.emplace_back(kWebKitCpuRendering, "1");
  }
  // Measured on X11 only; Wayland keeps the engine's default.
  if (platform == DisplayPlatform::kX11 && lookup(kWebKitNoDmaBufRenderer) == nullptr) {
    chosen.emplace_back(kWebKitNoDmaBufRenderer, "1");
  }
  return chosen;
}

void ApplyRendererChoice() {
  // Nothing to choose: no probe.
  if (getenv(kWebKitCpuRendering) != nullptr && getenv(kWebKitNoDmaBufRenderer) != nullptr) {
    return;
  }
  auto lookup = [](const char* name) { return getenv(name); };
  for (const auto& [name, value] : RendererChoice(ProbeDisplayGl(), LikelyDisplayPlatform(), lookup)) {
    setenv(name.c_str(), value.c_str(), 0);
  }
}

}  // namespace tilvesen::runner
