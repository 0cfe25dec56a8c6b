#pragma once

#include <functional>
#include <optional>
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

using EnvironmentVariable = std::pair<std::string, std::string>;

// The variables to set for `gl`: nothing with a GPU; otherwise GTK's Cairo renderer and WebKit's
// CPU rendering, because software GL costs memory and a busy core for nothing. A variable the
// user has set (`lookup` gives non-null) is left as it is.
std::vector<EnvironmentVariable> RendererChoice(DisplayGl gl, const std::function<const char*(const char*)>& lookup);

// The variable that keeps GDK from setting up OpenGL (`gtkMinorVersion`: GTK 4's, which names it)
// when the renderers in force need none: GTK's Cairo renderer and WebKit's CPU rendering. GDK
// otherwise loads the GL driver and makes a context as the display opens, 40 ms before the first
// frame here. Nothing when the user has set that variable.
std::optional<EnvironmentVariable> GdkGlSwitch(unsigned gtkMinorVersion,
                                               const std::function<const char*(const char*)>& lookup);

// Probes (only when some variable is still the user's to leave unset) and sets the chosen
// variables, then GDK's GL switch. Runs before GTK starts, while the process has one thread.
void ApplyRendererChoice();

}  // namespace tilvesen::runner
