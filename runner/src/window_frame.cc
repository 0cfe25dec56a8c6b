/*
 * Measures a GTK 3 window's frame from the allocations of its last layout, and reads an X11
 * window's extents from its properties. FrameSizeOf takes the window's whole allocation and
 * subtracts what ShadowOf finds; DecorationOf then subtracts the child from that frame. No state
 * is kept between calls.
 */
#include "src/window_frame.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <algorithm>

namespace tilvesen::runner {
namespace {

// Left, right, top, bottom: the part of the window's allocation that is shadow. Where GTK draws
// one (with a compositor), the title bar and the child sit right inside it; without one, what
// GTK draws around them is a border to resize by, and part of the frame.
std::array<int, 4> ShadowOf(GtkWindow* window, const GtkAllocation& all) {
  // A side with no visible widget to measure it by stays zero: the title bar gives left, right and
  // top, the child the bottom.
  std::array<int, 4> shadow{};
  if (gtk_style_context_has_class(gtk_widget_get_style_context(GTK_WIDGET(window)), "solid-csd")) {
    return shadow;
  }
  GtkWidget* titlebar = gtk_window_get_titlebar(window);
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
  if (titlebar != nullptr && gtk_widget_get_visible(titlebar)) {
    GtkAllocation title;
    gtk_widget_get_allocation(titlebar, &title);
    shadow[0] = title.x;
    // In an allocation 852 wide, a title bar at x 26 that is 800 wide leaves 852 - 26 - 800 = 26
    // here, and FrameSizeOf gets a width of 800.
    shadow[1] = all.width - title.x - title.width;
    shadow[2] = title.y;
  }
  if (child != nullptr && gtk_widget_get_visible(child)) {
    GtkAllocation content;
    gtk_widget_get_allocation(child, &content);
    shadow[3] = all.height - content.y - content.height;
  }
  return shadow;
}

}  // namespace

std::optional<FrameSize> FrameSizeOf(GtkWindow* window) {
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  if (surface == nullptr) {
    return std::nullopt;
  }
  GtkAllocation all;
  gtk_widget_get_allocation(GTK_WIDGET(window), &all);
  const std::array<int, 4> shadow = ShadowOf(window, all);
  return FrameSize{all.width - shadow[0] - shadow[1], all.height - shadow[2] - shadow[3]};
}

std::optional<FrameSize> DecorationOf(GtkWindow* window) {
  std::optional<FrameSize> frame = FrameSizeOf(window);
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
  if (!frame || child == nullptr) {
    return frame;
  }
  GtkAllocation content;
  gtk_widget_get_allocation(child, &content);
  return FrameSize{std::max(0, frame->width - content.width), std::max(0, frame->height - content.height)};
}

std::array<long, 4> X11FrameExtents(GdkWindow* window, const char* property) {
  std::array<long, 4> extents{};
  if (window == nullptr || !GDK_IS_X11_WINDOW(window)) {
    return extents;
  }
  Display* display = gdk_x11_display_get_xdisplay(gdk_window_get_display(window));
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  // True looks the atom up without creating it; None means the server does not know the name, so
  // no window has the property.
  Atom name = XInternAtom(display, property, True);
  if (name != None &&
      XGetWindowProperty(display, gdk_x11_window_get_xid(window), name, 0, 4, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) == Success &&
      data != nullptr && type == XA_CARDINAL && format == 32 && count == 4) {
    // Xlib hands over format 32 items as longs, even where a long has 64 bits; a 32-bit type would
    // misread them.
    const auto* values = reinterpret_cast<const long*>(data);
    std::copy(values, values + 4, extents.begin());
  }
  // Xlib may have allocated data even when the type, format or count did not match.
  if (data != nullptr) {
    XFree(data);
  }
  return extents;
}

GdkWindow* X11WindowOf(GtkWindow* window) {
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  return surface != nullptr && GDK_IS_X11_WINDOW(surface) ? surface : nullptr;
}

}  // namespace tilvesen::runner
