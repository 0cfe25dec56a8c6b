#include "engine/embedding.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <optional>

#include "engine/gobject_ptr.h"

namespace tilvesen::engine {

ProjectDescription ProjectDescription::FromDataFolder(const std::string& dataFolder) {
  return ProjectDescription{dataFolder + "/assets", dataFolder + "/app.so", {}};
}

std::string ExecutableFolder() {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer));
  if (n <= 0 || n >= static_cast<ssize_t>(sizeof(buffer))) {
    return {};
  }
  std::string path(buffer, static_cast<size_t>(n));
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ResolveBundlePath(const std::string& path) {
  if (!path.empty() && path.front() == '/') {
    return path;
  }
  return ExecutableFolder() + path;
}

namespace {

WindowState StateOf(GtkWindow* window) {
  WindowState state;
  if (window == nullptr) {
    return state;
  }
  state.visible = gtk_widget_get_visible(GTK_WIDGET(window));
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  state.minimized = surface != nullptr && (gdk_window_get_state(surface) & GDK_WINDOW_STATE_ICONIFIED) != 0;
  state.active = gtk_window_is_active(window);
  return state;
}

AppLifecycleState LifecycleOf(const WindowState& state) {
  if (!state.visible || state.minimized) {
    return AppLifecycleState::kHidden;
  }
  return state.active ? AppLifecycleState::kResumed : AppLifecycleState::kInactive;
}

class EmbeddedApp final : public ViewController, public Engine, public AppContext {
 public:
  explicit EmbeddedApp(ProjectDescription project) : project_(std::move(project)) {
    view_ = GObjectPtr<GtkWidget>(GTK_WIDGET(g_object_ref_sink(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0))));
    gtk_widget_show(view_.get());
    gtk_widget_set_name(view_.get(), "engine-view");
    gtk_widget_set_hexpand(view_.get(), TRUE);
    gtk_widget_set_vexpand(view_.get(), TRUE);
    g_signal_connect(view_.get(), "realize", G_CALLBACK(&EmbeddedApp::OnRealize), this);
  }

  ~EmbeddedApp() override {
    if (frameSource_ != 0) {
      g_source_remove(frameSource_);
    }
    DisconnectWindow();
    g_signal_handlers_disconnect_by_data(view_.get(), this);
    if (shutdown_) {
      auto shutdown = std::move(shutdown_);
      shutdown();
    }
    // Messages still queued are dropped before the view and the library go.
    hub_.reset();
    RemoveContent();
  }

  bool Start() {
    std::string library = ResolveBundlePath(project_.appLibraryPath);
    // RTLD_NODELETE: the app registers GTypes and signal handlers that must outlive any unload.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle == nullptr) {
      return false;
    }
    auto entry = reinterpret_cast<AppEntry>(dlsym(handle, kAppEntrySymbol));
    if (entry == nullptr) {
      dlclose(handle);
      return false;
    }
    library_ = handle;
    hub_ = std::make_unique<MessageHub>();
    return entry(this) == 0;
  }

  // ViewController
  Engine* GetEngine() override { return this; }
  GtkWidget* GetView() override { return view_.get(); }

  // Engine
  BinaryMessenger& GetMessenger() override { return hub_->RunnerSide(); }
  void SetNextFrameCallback(std::function<void()> callback) override {
    nextFrame_ = std::move(callback);
    if (framePending_) {
      ScheduleFrameCallback();
    }
  }

  // AppContext
  BinaryMessenger& Messenger() override { return hub_->AppSide(); }
  void SetContent(GtkWidget* root) override {
    RemoveContent();
    if (root != nullptr) {
      gtk_widget_set_hexpand(root, TRUE);
      gtk_widget_set_vexpand(root, TRUE);
      gtk_box_pack_start(GTK_BOX(view_.get()), root, TRUE, TRUE, 0);
      gtk_widget_show(root);
    }
  }
  GtkWidget* View() override { return view_.get(); }
  const std::vector<std::string>& Arguments() const override { return project_.entrypointArguments; }
  std::string AssetPath(std::string_view key) const override {
    return ResolveBundlePath(project_.assetsPath) + "/" + std::string(key);
  }
  void FrameReady() override {
    framePending_ = true;
    ScheduleFrameCallback();
  }
  void SetLifecycleHandler(std::function<void(AppLifecycleState)> handler) override {
    lifecycle_ = std::move(handler);
  }
  void SetShutdownHandler(std::function<void()> handler) override { shutdown_ = std::move(handler); }

 private:
  void RemoveContent() {
    GList* children = gtk_container_get_children(GTK_CONTAINER(view_.get()));
    for (GList* item = children; item != nullptr; item = item->next) {
      gtk_container_remove(GTK_CONTAINER(view_.get()), GTK_WIDGET(item->data));
    }
    g_list_free(children);
  }

  void ScheduleFrameCallback() {
    if (frameSource_ != 0 || !nextFrame_) {
      return;
    }
    // Never inside the app's own call: the runner's callback shows the window.
    frameSource_ = g_idle_add_full(G_PRIORITY_DEFAULT, &EmbeddedApp::FireFrame, this, nullptr);
  }

  static gboolean FireFrame(gpointer data) {
    auto* self = static_cast<EmbeddedApp*>(data);
    self->frameSource_ = 0;
    self->framePending_ = false;
    if (auto callback = std::move(self->nextFrame_)) {
      self->nextFrame_ = nullptr;
      callback();
    }
    return G_SOURCE_REMOVE;
  }

  static void OnRealize(GtkWidget* view, gpointer data) {
    auto* self = static_cast<EmbeddedApp*>(data);
    self->DisconnectWindow();
    GtkWidget* toplevel = gtk_widget_get_toplevel(view);
    if (!gtk_widget_is_toplevel(toplevel) || !GTK_IS_WINDOW(toplevel)) {
      return;
    }
    self->window_ = GTK_WINDOW(toplevel);
    g_signal_connect(self->window_, "notify::is-active", G_CALLBACK(&EmbeddedApp::OnWindowChanged), self);
    g_signal_connect(self->window_, "notify::visible", G_CALLBACK(&EmbeddedApp::OnWindowChanged), self);
    g_signal_connect(self->window_, "window-state-event", G_CALLBACK(&EmbeddedApp::OnWindowStateEvent), self);
    self->ReportLifecycle();
  }

  static void OnWindowChanged(GObject*, GParamSpec*, gpointer data) {
    static_cast<EmbeddedApp*>(data)->ReportLifecycle();
  }
  static gboolean OnWindowStateEvent(GtkWidget*, GdkEventWindowState*, gpointer data) {
    static_cast<EmbeddedApp*>(data)->ReportLifecycle();
    return FALSE;
  }

  WindowState GetWindowState() const override { return StateOf(window_); }

  void SetWindowStateHandler(std::function<void(const WindowState&)> handler) override {
    windowState_ = std::move(handler);
  }

  void ReportLifecycle() {
    const WindowState window = StateOf(window_);
    if (window != lastWindow_) {
      lastWindow_ = window;
      if (windowState_) {
        windowState_(window);
      }
    }
    const AppLifecycleState state = LifecycleOf(window);
    if (state == lastLifecycle_) {
      return;
    }
    lastLifecycle_ = state;
    if (lifecycle_) {
      lifecycle_(state);
    }
  }

  void DisconnectWindow() {
    if (window_ != nullptr) {
      g_signal_handlers_disconnect_by_data(window_, this);
      window_ = nullptr;
    }
  }

  ProjectDescription project_;
  GObjectPtr<GtkWidget> view_;
  std::unique_ptr<MessageHub> hub_;
  void* library_ = nullptr;
  std::function<void()> nextFrame_;
  bool framePending_ = false;
  guint frameSource_ = 0;
  std::function<void(AppLifecycleState)> lifecycle_;
  std::optional<AppLifecycleState> lastLifecycle_;
  std::function<void(const WindowState&)> windowState_;
  WindowState lastWindow_;
  std::function<void()> shutdown_;
  GtkWindow* window_ = nullptr;
};

}  // namespace

std::unique_ptr<ViewController> ViewController::Create(const ProjectDescription& project) {
  auto app = std::make_unique<EmbeddedApp>(project);
  if (!app->Start()) {
    return nullptr;
  }
  return app;
}

}  // namespace tilvesen::engine
