#include "renderer_choice.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <X11/Xlib.h>
#include <stdlib.h>
#include <wayland-client.h>

#include <array>
#include <cstring>
#include <optional>
#include <string_view>

namespace tilvesen::runner {
namespace {

constexpr const char* kGskRenderer = "GSK_RENDERER";
constexpr const char* kWebKitCpuRendering = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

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

bool IsSoftwareRendererName(std::string_view name) {
  for (std::string_view software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SwiftShader"}) {
    if (name.find(software) != std::string_view::npos) {
      return true;
    }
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
  const char* extensions = queryDevice(reinterpret_cast<EGLDeviceEXT>(device), EGL_EXTENSIONS);
  if (extensions == nullptr) {
    return std::nullopt;
  }
  return HasWord(extensions, "EGL_MESA_device_software");
}

// The renderer's name from a throw-away context, for drivers that do not name their device.
std::optional<bool> RendererIsSoftware(EGLDisplay display) {
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int kGlRenderer = 0x1F01;
  for (EGLenum api : {EGL_OPENGL_ES_API, EGL_OPENGL_API}) {
    if (!eglBindAPI(api)) {
      continue;
    }
    EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                 api == EGL_OPENGL_API ? EGL_OPENGL_BIT : EGL_OPENGL_ES2_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) {
      continue;
    }
    EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 2, EGL_NONE};
    EGLContext context =
        eglCreateContext(display, config, EGL_NO_CONTEXT, api == EGL_OPENGL_API ? nullptr : contextAttributes);
    if (context == EGL_NO_CONTEXT) {
      continue;
    }
    EGLint surfaceAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    std::optional<bool> software;
    auto getString = reinterpret_cast<GetString>(eglGetProcAddress("glGetString"));
    if (surface != EGL_NO_SURFACE && getString != nullptr && eglMakeCurrent(display, surface, surface, context)) {
      if (const unsigned char* name = getString(kGlRenderer)) {
        software = IsSoftwareRendererName(reinterpret_cast<const char*>(name));
      }
      eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    if (surface != EGL_NO_SURFACE) {
      eglDestroySurface(display, surface);
    }
    eglDestroyContext(display, context);
    if (software) {
      return software;
    }
  }
  return std::nullopt;
}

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
  std::optional<bool> software = DeviceIsSoftware(display);
  if (!software) {
    software = RendererIsSoftware(display);
  }
  eglTerminate(display);
  eglReleaseThread();
  if (!software) {
    return DisplayGl::kNone;
  }
  return *software ? DisplayGl::kSoftware : DisplayGl::kHardware;
}

std::optional<DisplayGl> ProbeWayland() {
  wl_display* connection = wl_display_connect(nullptr);
  if (connection == nullptr) {
    return std::nullopt;
  }
  DisplayGl gl = ProbeEglDisplay(EGL_PLATFORM_WAYLAND_KHR, connection);
  wl_display_disconnect(connection);
  return gl;
}

std::optional<DisplayGl> ProbeX11() {
  Display* connection = XOpenDisplay(nullptr);
  if (connection == nullptr) {
    return std::nullopt;
  }
  DisplayGl gl = ProbeEglDisplay(EGL_PLATFORM_X11_KHR, connection);
  XCloseDisplay(connection);
  return gl;
}

}  // namespace

DisplayGl ProbeDisplayGl() {
  // GDK tries Wayland before X11 unless GDK_BACKEND names one first.
  const char* backend = getenv("GDK_BACKEND");
  bool x11First = backend != nullptr && std::string_view(backend).starts_with("x11");
  bool waylandAllowed = backend == nullptr || *backend == '\0' || std::strstr(backend, "wayland") != nullptr ||
                        std::strchr(backend, '*') != nullptr;
  bool x11Allowed = backend == nullptr || *backend == '\0' || std::strstr(backend, "x11") != nullptr ||
                    std::strchr(backend, '*') != nullptr;
  if (!x11First && waylandAllowed) {
    if (auto gl = ProbeWayland()) {
      return *gl;
    }
  }
  if (x11Allowed) {
    if (auto gl = ProbeX11()) {
      return *gl;
    }
  }
  if (x11First && waylandAllowed) {
    if (auto gl = ProbeWayland()) {
      return *gl;
    }
  }
  return DisplayGl::kNone;
}

std::vector<EnvironmentVariable> RendererChoice(DisplayGl gl, const std::function<const char*(const char*)>& lookup) {
  std::vector<EnvironmentVariable> chosen;
  if (gl == DisplayGl::kHardware) {
    return chosen;
  }
  const std::array<EnvironmentVariable, 2> cpu = {EnvironmentVariable{kGskRenderer, "cairo"},
                                                  EnvironmentVariable{kWebKitCpuRendering, "1"}};
  for (const auto& variable : cpu) {
    if (lookup(variable.first.c_str()) == nullptr) {
      chosen.push_back(variable);
    }
  }
  return chosen;
}

void ApplyRendererChoice() {
  if (getenv(kGskRenderer) != nullptr && getenv(kWebKitCpuRendering) != nullptr) {
    return;
  }
  for (const auto& [name, value] : RendererChoice(ProbeDisplayGl(), [](const char* name) { return getenv(name); })) {
    setenv(name.c_str(), value.c_str(), 0);
  }
}

}  // namespace tilvesen::runner
