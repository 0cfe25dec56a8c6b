#include "src/window_placement_store.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/x11/gdkx.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>

#include "engine/atomic_file.h"
#include "engine/gobject_ptr.h"

namespace tilvesen::runner {
namespace {

std::vector<ScreenArea> Monitors(GdkDisplay* display) {
  std::vector<ScreenArea> screens;
  if (display == nullptr) {
    return screens;
  }
  GListModel* monitors = gdk_display_get_monitors(display);
  for (guint i = 0; i < g_list_model_get_n_items(monitors); ++i) {
    const engine::GObjectPtr<GdkMonitor> monitor(static_cast<GdkMonitor*>(g_list_model_get_item(monitors, i)));
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor.get(), &area);
    screens.push_back({area.x, area.y, area.width, area.height});
  }
  return screens;
}

GdkSurface* X11Surface(GtkWindow* window) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  return surface != nullptr && GDK_IS_X11_SURFACE(surface) ? surface : nullptr;
}

// Left, right, top, bottom in device pixels: the window manager's frame around the window
// (_NET_FRAME_EXTENTS), or the shadow GTK draws around its own decorations (_GTK_FRAME_EXTENTS).
std::array<long, 4> FrameExtents(Display* display, Window window, const char* name) {
  std::array<long, 4> extents{};
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  Atom property = XInternAtom(display, name, True);
  if (property != None &&
      XGetWindowProperty(display, window, property, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && type == XA_CARDINAL && format == 32 && count == 4) {
    const auto* values = reinterpret_cast<const long*>(data);
    std::copy(values, values + 4, extents.begin());
  }
  if (data != nullptr) {
    XFree(data);
  }
  return extents;
}

}  // namespace

WindowPlacementStore::WindowPlacementStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

WindowPlacementStore::~WindowPlacementStore() { Untrack(); }

std::filesystem::path WindowPlacementStore::DefaultFolder() {
  return std::filesystem::path(g_get_user_data_dir()) / "Tessaro" / "Tilvesen";
}

std::optional<WindowPlacement> WindowPlacementStore::Load() const {
  std::ifstream in(folder_ / kFileName, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return WindowPlacement::Parse(text.str());
}

bool WindowPlacementStore::Save(const WindowPlacement& placement) const {
  try {
    engine::ReplaceFileAtomically(folder_, kFileName, placement.Serialize());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::optional<WindowPlacement> WindowPlacementStore::Restore(GdkDisplay* display, int fallbackWidth,
                                                    int fallbackHeight) const {
  auto saved = Load();
  if (!saved) {
    return std::nullopt;
  }
  return saved->FitTo(Monitors(display), fallbackWidth, fallbackHeight);
}

void WindowPlacementStore::Track(GtkWindow* window, const std::optional<WindowPlacement>& placement) {
  Untrack();
  window_ = window;
  placement_ = placement;
  g_signal_connect(window_, "realize", G_CALLBACK(&WindowPlacementStore::OnRealize), this);
  g_signal_connect(window_, "unrealize", G_CALLBACK(&WindowPlacementStore::OnUnrealize), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(&WindowPlacementStore::OnDestroy), this);
}

void WindowPlacementStore::Untrack() {
  StopWatchingDisplay();
  if (window_ != nullptr) {
    g_signal_handlers_disconnect_by_data(window_, this);
    window_ = nullptr;
  }
}

WindowPlacement WindowPlacementStore::Read(GtkWindow* window) {
  WindowPlacement placement;
  gtk_window_get_default_size(window, &placement.width, &placement.height);
  placement.maximized = gtk_window_is_maximized(window);
  if (GdkSurface* surface = X11Surface(window)) {
    Display* display = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
    Window xid = gdk_x11_surface_get_xid(surface);
    int rootX = 0;
    int rootY = 0;
    Window child = None;
    int scale = std::max(1, gdk_surface_get_scale_factor(surface));
    if (XTranslateCoordinates(display, xid, DefaultRootWindow(display), 0, 0, &rootX, &rootY, &child)) {
      auto frame = FrameExtents(display, xid, "_NET_FRAME_EXTENTS");
      placement.x = static_cast<int>((rootX - frame[0]) / scale);
      placement.y = static_cast<int>((rootY - frame[2]) / scale);
    }
    // The server's size, which a resize just before closing has reached even when GTK has not
    // seen it yet; without the shadow, as the default size counts.
    XWindowAttributes attributes;
    if (!placement.maximized && XGetWindowAttributes(display, xid, &attributes)) {
      auto shadow = FrameExtents(display, xid, "_GTK_FRAME_EXTENTS");
      long width = (attributes.width - shadow[0] - shadow[1]) / scale;
      long height = (attributes.height - shadow[2] - shadow[3]) / scale;
      if (width > 0 && height > 0) {
        placement.width = static_cast<int>(width);
        placement.height = static_cast<int>(height);
      }
    }
  }
  return placement;
}

// Before the window is first mapped, so that it appears where it was left: with no window manager
// the move does it; a window manager keeps a position the user chose (USPosition) when it still
// sees that hint as it takes the window on, and is asked again once it has (OnXEvent).
void WindowPlacementStore::OnRealize(GtkWidget*, gpointer data) {
  auto* self = static_cast<WindowPlacementStore*>(data);
  if (!self->placement_ || !self->placement_->x) {
    return;
  }
  if (GdkSurface* surface = X11Surface(self->window_)) {
    self->MoveTo(surface);
    self->display_ = gdk_surface_get_display(surface);
    g_signal_connect(self->display_, "xevent", G_CALLBACK(&WindowPlacementStore::OnXEvent), self);
  }
}

// GTK rewrites the size hints as it lays the window out, and a busy window manager may read them
// only after that: once it has taken the window on (it sets WM_STATE), a window it put elsewhere
// is moved where it was left.
gboolean WindowPlacementStore::OnXEvent(GdkDisplay*, gpointer event, gpointer data) {
  auto* self = static_cast<WindowPlacementStore*>(data);
  const auto* x = static_cast<const XEvent*>(event);
  GdkSurface* surface = self->window_ != nullptr ? X11Surface(self->window_) : nullptr;
  if (surface == nullptr || x->type != PropertyNotify || x->xproperty.state != PropertyNewValue ||
      x->xproperty.window != gdk_x11_surface_get_xid(surface) ||
      x->xproperty.atom != gdk_x11_get_xatom_by_name_for_display(self->display_, "WM_STATE")) {
    return FALSE;
  }
  self->StopWatchingDisplay();
  WindowPlacement now = Read(self->window_);
  if (now.x != self->placement_->x || now.y != self->placement_->y) {
    self->MoveTo(surface);
  }
  return FALSE;
}

void WindowPlacementStore::StopWatchingDisplay() {
  if (display_ != nullptr) {
    g_signal_handlers_disconnect_by_data(display_, this);
    display_ = nullptr;
  }
}

void WindowPlacementStore::MoveTo(GdkSurface* surface) const {
  int scale = std::max(1, gdk_surface_get_scale_factor(surface));
  Display* display = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
  Window xid = gdk_x11_surface_get_xid(surface);
  XSizeHints hints{};
  long supplied = 0;
  XGetWMNormalHints(display, xid, &hints, &supplied);
  hints.flags |= USPosition | PPosition;
  hints.x = *placement_->x * scale;
  hints.y = *placement_->y * scale;
  XSetWMNormalHints(display, xid, &hints);
  XMoveWindow(display, xid, hints.x, hints.y);
}

void WindowPlacementStore::OnDestroy(GtkWidget*, gpointer data) { static_cast<WindowPlacementStore*>(data)->Untrack(); }

// Before the window's surface goes, while its position can still be read.
void WindowPlacementStore::OnUnrealize(GtkWidget*, gpointer data) {
  auto* self = static_cast<WindowPlacementStore*>(data);
  self->StopWatchingDisplay();
  self->Save(Read(self->window_));
}

}  // namespace tilvesen::runner
