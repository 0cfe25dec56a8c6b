#include "src/main_window.h"

#include <gdk/gdkwayland.h>

#include <algorithm>

#include "browser/webkit/browser_backend.h"
#include "host/user_data_folder.h"
#include "src/window_frame.h"

namespace tilvesen::runner {
namespace {
constexpr const char* kLaunchSoundChannel = "com.tessaro.tilvesen/launch_sound";
// The browser's request guard, loaded by its web processes.
constexpr const char* kWebProcessFolder = "lib/web-process";

// The keyboard for the app's view goes to the first widget in it that takes it: GTK 3 gives none
// to a container.
bool GrabFirstFocus(GtkWidget* widget) {
  if (!gtk_widget_get_visible(widget) || !gtk_widget_is_sensitive(widget)) {
    return false;
  }
  if (gtk_widget_get_can_focus(widget)) {
    gtk_widget_grab_focus(widget);
    return true;
  }
  if (!GTK_IS_CONTAINER(widget)) {
    return false;
  }
  // Its own parts too, as the keyboard's own way through the window goes.
  bool grabbed = false;
  gtk_container_forall(
      GTK_CONTAINER(widget),
      [](GtkWidget* child, gpointer data) {
        auto* found = static_cast<bool*>(data);
        *found = *found || GrabFirstFocus(child);
      },
      &grabbed);
  return grabbed;
}
}  // namespace

MainWindow::MainWindow(engine::ProjectDescription project) : project_(std::move(project)) {}

MainWindow::~MainWindow() { Destroy(); }

bool MainWindow::Create(GtkApplication* application, const std::string& title, int width, int height) {
  Destroy();
  window_ = GTK_WINDOW(gtk_application_window_new(application));
  gtk_window_set_title(window_, title.c_str());
  // Logical pixels: GTK scales them for the monitor. The window manager places the window. The
  // size is the frame's (src/window_frame.h): what GTK adds below is known once it is realised.
  frame_ = FrameSize{width, height};
  gtk_window_set_default_size(window_, width, height);
  title_bar_ = std::make_unique<TitleBar>(window_);
  overlay_ = GTK_OVERLAY(gtk_overlay_new());
  gtk_widget_show(GTK_WIDGET(overlay_));
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(overlay_));
  g_signal_connect(window_, "realize", G_CALLBACK(&MainWindow::OnWindowRealize), this);
  g_signal_connect_after(window_, "map", G_CALLBACK(&MainWindow::OnWindowMap), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(&MainWindow::OnWindowDestroy), this);
  return OnCreate();
}

bool MainWindow::OnCreate() {
  view_controller_ = engine::ViewController::Create(project_);
  if (!view_controller_ || view_controller_->GetEngine() == nullptr || view_controller_->GetView() == nullptr) {
    return false;
  }
  engine::Engine* engine = view_controller_->GetEngine();
  // Plugins: the Linux edition needs none; the app reaches GLib's services directly.
  launch_sound_channel_ = std::make_unique<engine::MethodChannel>(engine->GetMessenger(), kLaunchSoundChannel);
  launch_chime_ = std::make_unique<LaunchChime>(ChimeFilePath(engine::ExecutableFolder(), project_.assetsPath));
  launch_chime_->Attach(*launch_sound_channel_);
  gtk_widget_show(view_controller_->GetView());
  gtk_container_add(GTK_CONTAINER(overlay_), view_controller_->GetView());
  GrabFirstFocus(view_controller_->GetView());
  // The browser goes above the view, in the same overlay.
  browser_backend_ =
      std::make_unique<browser::BrowserBackend>(overlay_, engine::ResolveBundlePath(kWebProcessFolder));
  web_view_host_ =
      std::make_unique<host::WebViewHost>(*browser_backend_, *this, engine->GetMessenger(), host::UserDataFolder());
  // The engine watches the window once; its reports reach the host from here.
  engine->SetWindowStateHandler([this](const engine::WindowState& state) { OnWindowState(state); });
  engine->SetNextFrameCallback([this] { Show(); });
  return true;
}

bool MainWindow::Show() {
  if (window_ == nullptr) {
    return false;
  }
  bool wasVisible = gtk_widget_get_visible(GTK_WIDGET(window_));
  if (start_maximized_ && !wasVisible) {
    gtk_window_maximize(window_);
  } else {
    gtk_window_unmaximize(window_);
  }
  gtk_window_present(window_);
  // The browser's engine starts while the window goes on screen and before the app asks for it.
  // Not before the first frame: that would hold the window back by as long (measured, see
  // docs/performance.md).
  if (web_view_host_) {
    web_view_host_->Prepare();
  }
  return wasVisible;
}

void MainWindow::Destroy() {
  if (window_ == nullptr) {
    OnDestroyed();
    return;
  }
  // The destroy handler releases everything the window holds.
  gtk_widget_destroy(GTK_WIDGET(window_));
}

// Before the window is first laid out for the screen: its child gets what the frame leaves.
void MainWindow::OnWindowRealize(GtkWidget*, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  if (auto decoration = DecorationOf(self->window_)) {
    gtk_window_resize(self->window_, std::max(1, self->frame_.width - decoration->width),
                      std::max(1, self->frame_.height - decoration->height));
  }
}

// GTK 3 names a Wayland window after the program; the desktop finds the app's entry and icon by
// its id. The name can be given once the window is on the compositor.
void MainWindow::OnWindowMap(GtkWidget* widget, gpointer) {
  GdkWindow* surface = gtk_widget_get_window(widget);
  GApplication* application = G_APPLICATION(gtk_window_get_application(GTK_WINDOW(widget)));
  if (surface != nullptr && GDK_IS_WAYLAND_WINDOW(surface) && application != nullptr &&
      g_application_get_application_id(application) != nullptr) {
    gdk_wayland_window_set_application_id(surface, g_application_get_application_id(application));
  }
}

void MainWindow::OnWindowDestroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  g_signal_handlers_disconnect_by_data(self->window_, self);
  self->OnDestroyed();
  self->title_bar_.reset();
  self->window_ = nullptr;
  self->overlay_ = nullptr;
}

// Channel first, then the browser host, then the engine, which shuts the app down.
void MainWindow::OnDestroyed() {
  launch_sound_channel_.reset();
  launch_chime_.reset();
  web_view_host_.reset();
  browser_backend_.reset();
  view_controller_.reset();
}

// A change of the minimised state shows or hides the browser; an activated window gives the
// keyboard to the page, unless the app's own content covers it.
void MainWindow::OnWindowState(const engine::WindowState& state) {
  const bool minimized_changed = state.minimized != window_state_.minimized;
  const bool activated = state.active && !window_state_.active;
  window_state_ = state;
  if (minimized_changed && web_view_host_) {
    web_view_host_->OnParentResized(state.minimized);
  }
  if (!activated) {
    return;
  }
  if (web_view_host_ && web_view_host_->FocusWebView()) {
    return;
  }
  FocusView();
}

bool MainWindow::IsForeground() const { return window_ != nullptr && window_state_.active; }

bool MainWindow::IsMinimized() const { return window_ != nullptr && window_state_.minimized; }

void MainWindow::Restore() {
  if (window_ != nullptr) {
    gtk_window_deiconify(window_);
  }
}

void MainWindow::BringToFront() {
  if (window_ != nullptr) {
    gtk_window_present(window_);
  }
}

void MainWindow::FocusView() {
  if (!view_controller_ || view_controller_->GetView() == nullptr) {
    return;
  }
  // The app's own choice stands (a status screen's button): only a keyboard that is elsewhere moves.
  GtkWidget* view = view_controller_->GetView();
  GtkWidget* focus = window_ != nullptr ? gtk_window_get_focus(window_) : nullptr;
  if (focus != nullptr && (focus == view || gtk_widget_is_ancestor(focus, view))) {
    return;
  }
  GrabFirstFocus(view);
}

void MainWindow::SetDarkTitleBar(bool dark) {
  if (title_bar_) {
    title_bar_->SetDark(dark);
  }
}

}  // namespace tilvesen::runner
