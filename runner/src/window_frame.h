#pragma once

#include <gtk/gtk.h>

#include <array>
#include <optional>

namespace tilvesen::runner {

// The app's window sizes, saved and restored, are the frame's as the desktop shows it: title bar
// and GTK's resize border included, the shadow around it not. GTK 3 sizes a window by what is
// below its title bar, and adds the rest. Logical pixels.
struct FrameSize {
  int width = 0;
  int height = 0;
  bool operator==(const FrameSize&) const = default;
};

// The frame of a realised window as GTK last laid it out; nothing before it is realised.
std::optional<FrameSize> FrameSizeOf(GtkWindow* window);

// What the frame adds to the window's child: the title bar, and the border GTK draws to resize by
// where no compositor draws a shadow. Nothing before the window is realised.
std::optional<FrameSize> DecorationOf(GtkWindow* window);

// An X window's left, right, top and bottom extents in device pixels, from a property such as
// _NET_FRAME_EXTENTS (the window manager's frame) or _GTK_FRAME_EXTENTS (GTK's shadow); zeros
// when the property is not there.
std::array<long, 4> X11FrameExtents(GdkWindow* window, const char* property);

// The window's X11 GdkWindow, or nothing (not realised, or another display).
GdkWindow* X11WindowOf(GtkWindow* window);

}  // namespace tilvesen::runner
