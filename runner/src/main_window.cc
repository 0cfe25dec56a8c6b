#include "main_window.h"

#include "browser/webkit_backend.h"
#include "host/user_data_folder.h"

namespace tilvesen::runner {
namespace {
constexpr const char* kLaunchSoundChannel = "com.tessaro.tilvesen/launch_sound";
}  // namespace

MainWindow::MainWindow(engine::ProjectDescription project) : project_(std::move(project)) {}

MainWindow::~MainWindow() { Destroy(); }

bool MainWindow::Create(GtkApplication* application, const std::string& title, int width, int height) {
  Destroy();
  window_ = GTK_WINDOW(gtk_application_window_new(application));
  gtk_window_set_title(window_, title.c_str());
  // Logical pixels: GTK scales them for the monitor. The window manager places the window.
  gtk_window_set_default_size(window_, width, height);
  titleBar_ = std::make_unique<TitleBar>(window_);
  overlay_ = GTK_OVERLAY(gtk_overlay_new());
  gtk_window_set_child(window_, GTK_WIDGET(overlay_));
  g_signal_connect(window_, "destroy", G_CALLBACK(&MainWindow::OnWindowDestroy), this);
  g_signal_connect(window_, "realize", G_CALLBACK(&MainWindow::OnRealize), this);
  g_signal_connect(window_, "notify::is-active", G_CALLBACK(&MainWindow::OnActiveChanged), this);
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
  gtk_overlay_set_child(overlay_, view_controller_->GetView());
  gtk_widget_grab_focus(view_controller_->GetView());
  // The browser goes above the view, in the same overlay.
  browser_backend_ = std::make_unique<browser::WebKitBackend>(overlay_);
  web_view_host_ =
      std::make_unique<host::WebViewHost>(*browser_backend_, *this, engine->GetMessenger(), host::UserDataFolder());
  engine->SetNextFrameCallback([this] { Show(); });
  return true;
}

bool MainWindow::Show() {
  if (window_ == nullptr) {
    return false;
  }
  bool wasVisible = gtk_widget_get_visible(GTK_WIDGET(window_));
  gtk_window_unmaximize(window_);
  gtk_window_present(window_);
  return wasVisible;
}

void MainWindow::Destroy() {
  if (window_ == nullptr) {
    OnDestroyed();
    return;
  }
  // The destroy handler releases everything the window holds.
  gtk_window_destroy(window_);
}

void MainWindow::OnWindowDestroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  g_signal_handlers_disconnect_by_data(self->window_, self);
  if (self->surface_ != nullptr) {
    g_signal_handlers_disconnect_by_data(self->surface_, self);
    self->surface_ = nullptr;
  }
  self->OnDestroyed();
  self->titleBar_.reset();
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

// The minimised state lives on the window's surface, which exists from realisation on.
void MainWindow::OnRealize(GtkWidget*, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(self->window_));
  if (surface == nullptr || surface == self->surface_) {
    return;
  }
  self->surface_ = surface;
  g_signal_connect(surface, "notify::state", G_CALLBACK(&MainWindow::OnSurfaceState), self);
}

void MainWindow::OnSurfaceState(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  if (self->web_view_host_) {
    self->web_view_host_->OnParentResized(self->IsMinimized());
  }
}

// An activated window gives the keyboard to the page, unless the app's own content covers it.
void MainWindow::OnActiveChanged(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  if (!self->IsForeground()) {
    return;
  }
  if (self->web_view_host_ && self->web_view_host_->FocusWebView()) {
    return;
  }
  self->FocusView();
}

bool MainWindow::IsForeground() const { return window_ != nullptr && gtk_window_is_active(window_); }

bool MainWindow::IsMinimized() const {
  if (surface_ == nullptr || !GDK_IS_TOPLEVEL(surface_)) {
    return false;
  }
  return (gdk_toplevel_get_state(GDK_TOPLEVEL(surface_)) & GDK_TOPLEVEL_STATE_MINIMIZED) != 0;
}

void MainWindow::Restore() {
  if (window_ != nullptr) {
    gtk_window_unminimize(window_);
  }
}

void MainWindow::BringToFront() {
  if (window_ != nullptr) {
    gtk_window_present(window_);
  }
}

void MainWindow::FocusView() {
  if (view_controller_ && view_controller_->GetView() != nullptr) {
    gtk_widget_grab_focus(view_controller_->GetView());
  }
}

void MainWindow::SetDarkTitleBar(bool dark) {
  if (titleBar_) {
    titleBar_->SetDark(dark);
  }
}

}  // namespace tilvesen::runner
