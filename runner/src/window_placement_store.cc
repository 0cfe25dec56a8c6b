#include "src/window_placement_store.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>

#include "engine/atomic_file.h"

namespace tilvesen::runner {
namespace {

// Where a window may go: each monitor less the panels the desktop keeps there.
std::vector<ScreenArea> Monitors(GdkDisplay* display) {
  std::vector<ScreenArea> screens;
  if (display == nullptr) {
    return screens;
  }
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkRectangle area;
    gdk_monitor_get_workarea(gdk_display_get_monitor(display, i), &area);
    screens.push_back({area.x, area.y, area.width, area.height});
  }
  return screens;
}

constexpr GdkWindowState kNotNormal = static_cast<GdkWindowState>(
    GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_TILED | GDK_WINDOW_STATE_TOP_TILED |
    GDK_WINDOW_STATE_RIGHT_TILED | GDK_WINDOW_STATE_BOTTOM_TILED | GDK_WINDOW_STATE_LEFT_TILED);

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
  normal_.reset();
  if (placement) {
    normal_ = FrameSize{placement->width, placement->height};
  }
  g_signal_connect(window_, "realize", G_CALLBACK(&WindowPlacementStore::OnRealize), this);
  g_signal_connect(window_, "unrealize", G_CALLBACK(&WindowPlacementStore::OnUnrealize), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(&WindowPlacementStore::OnDestroy), this);
  g_signal_connect(window_, "size-allocate", G_CALLBACK(&WindowPlacementStore::OnSizeAllocate), this);
}

void WindowPlacementStore::Untrack() {
  StopWatchingTheWindowManager();
  if (window_ != nullptr) {
    g_signal_handlers_disconnect_by_data(window_, this);
    window_ = nullptr;
  }
}

WindowPlacement WindowPlacementStore::Read() const {
  WindowPlacement placement;
  if (normal_) {
    placement.width = normal_->width;
    placement.height = normal_->height;
  }
  placement.maximized = gtk_window_is_maximized(window_);
  if (GdkWindow* surface = X11WindowOf(window_)) {
    Display* display = gdk_x11_display_get_xdisplay(gdk_window_get_display(surface));
    Window xid = gdk_x11_window_get_xid(surface);
    int rootX = 0;
    int rootY = 0;
    Window child = None;
    int scale = std::max(1, gdk_window_get_scale_factor(surface));
    if (XTranslateCoordinates(display, xid, DefaultRootWindow(display), 0, 0, &rootX, &rootY, &child)) {
      auto frame = X11FrameExtents(surface, "_NET_FRAME_EXTENTS");
      placement.x = static_cast<int>((rootX - frame[0]) / scale);
      placement.y = static_cast<int>((rootY - frame[2]) / scale);
    }
    // The server's size, which a resize just before closing has reached even when GTK has not
    // seen it yet; without the shadow, as the frame size counts.
    XWindowAttributes attributes;
    if (!placement.maximized && XGetWindowAttributes(display, xid, &attributes)) {
      auto shadow = X11FrameExtents(surface, "_GTK_FRAME_EXTENTS");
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

// Before the window is first mapped, so that it appears where it was left: GTK moves it as it
// maps it and marks the position as the user's (USPosition), which a window manager keeps when it
// still sees that hint as it takes the window on; it is asked again once it has (OnXEvent).
void WindowPlacementStore::OnRealize(GtkWidget*, gpointer data) {
  auto* self = static_cast<WindowPlacementStore*>(data);
  if (!self->placement_ || !self->placement_->x) {
    return;
  }
  if (GdkWindow* surface = X11WindowOf(self->window_)) {
    self->MoveTo();
    self->watched_ = surface;
    gdk_window_add_filter(surface, &WindowPlacementStore::OnXEvent, self);
  }
}

// GTK rewrites the size hints as it lays the window out, and a busy window manager may read them
// only after that: once it has taken the window on (it sets WM_STATE), a window it put elsewhere
// is moved where it was left.
GdkFilterReturn WindowPlacementStore::OnXEvent(GdkXEvent* event, GdkEvent*, gpointer data) {
  auto* self = static_cast<WindowPlacementStore*>(data);
  const auto* x = static_cast<const XEvent*>(event);
  GdkWindow* surface = self->watched_;
  if (surface == nullptr || x->type != PropertyNotify || x->xproperty.state != PropertyNewValue ||
      x->xproperty.window != gdk_x11_window_get_xid(surface) ||
      x->xproperty.atom != gdk_x11_get_xatom_by_name_for_display(gdk_window_get_display(surface), "WM_STATE")) {
    return GDK_FILTER_CONTINUE;
  }
  // GDK lets a filter take itself off the list it is called from.
  self->StopWatchingTheWindowManager();
  WindowPlacement now = self->Read();
  if (now.x != self->placement_->x || now.y != self->placement_->y) {
    self->MoveTo();
  }
  return GDK_FILTER_CONTINUE;
}

void WindowPlacementStore::StopWatchingTheWindowManager() {
  if (watched_ != nullptr) {
    gdk_window_remove_filter(watched_, &WindowPlacementStore::OnXEvent, this);
    watched_ = nullptr;
  }
}

// GTK places a window by what lies inside the border or shadow it draws around the title bar; the
// saved position is the X window's own.
void WindowPlacementStore::MoveTo() const {
  GtkAllocation inside{};
  if (GtkWidget* titlebar = gtk_window_get_titlebar(window_)) {
    gtk_widget_get_allocation(titlebar, &inside);
  }
  gtk_window_move(window_, *placement_->x + std::max(0, inside.x), *placement_->y + std::max(0, inside.y));
}

void WindowPlacementStore::OnDestroy(GtkWidget*, gpointer data) { static_cast<WindowPlacementStore*>(data)->Untrack(); }

// Before the window's X window goes, while its position can still be read.
void WindowPlacementStore::OnUnrealize(GtkWidget*, gpointer data) {
  auto* self = static_cast<WindowPlacementStore*>(data);
  self->StopWatchingTheWindowManager();
  self->Save(self->Read());
}

// The frame's normal size, kept for a window closed maximised and for a display that tells no
// window its size.
void WindowPlacementStore::OnSizeAllocate(GtkWidget* widget, GdkRectangle*, gpointer data) {
  auto* self = static_cast<WindowPlacementStore*>(data);
  GdkWindow* surface = gtk_widget_get_window(widget);
  if (surface == nullptr || (gdk_window_get_state(surface) & kNotNormal) != 0) {
    return;
  }
  if (auto frame = FrameSizeOf(GTK_WINDOW(widget))) {
    self->normal_ = frame;
  }
}

}  // namespace tilvesen::runner
