#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tilvesen::runner {

// What OpenGL the display offers.
enum class DisplayGl { kHardware, kSoftware, kNone };

// Whether the display GTK will open (Wayland or X11, as GDK_BACKEND and the session say) offers a
// GPU's GL, a software rasterizer's, or none. EGL's device list answers without loading a driver
// (no GPU device: software); with a GPU, an X server without DRI still means software. Only an
// EGL that cannot list its devices has the display's driver loaded to ask it.
DisplayGl ProbeDisplayGl();

// The display system GTK will most likely open, from GDK_BACKEND and the session alone.
enum class DisplayPlatform { kWayland, kX11 };
DisplayPlatform LikelyDisplayPlatform();

using EnvironmentVariable = std::pair<std::string, std::string>;

// The variables to set for `gl`: nothing with a GPU; otherwise WebKit's CPU rendering, because
// software GL costs memory and a busy core for nothing, and on X11 WebKit's older way of showing
// the page (through the X server's composite extension) instead of its DMA-BUF renderer, which
// without a GPU only adds start-up time: the engine sets up the software rasterizer's EGL displays
// in the window's process before it starts the page's (~0.1 s to the page's load; measured, see
// docs/performance.md). GTK 3 draws with Cairo whatever the GL, so WebKit's are the only choices.
// A variable the user has set (`lookup` gives non-null) is left as it is.
std::vector<EnvironmentVariable> RendererChoice(DisplayGl gl, DisplayPlatform platform,
                                                const std::function<const char*(const char*)>& lookup);

// Probes (only when a variable is still the user's to leave unset) and sets the chosen
// variables. Runs before GTK starts, while the process has one thread.
void ApplyRendererChoice();

}  // namespace tilvesen::runner
