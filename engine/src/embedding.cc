/*
 * Loads an app library, hosts its widgets in a GTK box and links it to the runner.
 * ViewController::Create makes one EmbeddedApp, whose Start opens the library and calls its entry
 * function; from then on messages cross between the two sides through the hub. FrameReady and
 * SetNextFrameCallback may come in either order and together lead to one deferred callback. Once
 * the view is realized in a window, that window's signals and, on Wayland, the frame watch lead to
 * ReportLifecycle, which passes on only changes.
 */
#include "engine/embedding.h"

#include <dlfcn.h>
#include <gdk/gdkwayland.h>
#include <unistd.h>

#include <climits>
#include <optional>

#include "engine/frame_delivery_watch.h"
#include "engine/gobject_ptr.h"

namespace tilvesen::engine {

// Does not resolve the paths: "data" gives "data/assets" and "data/app.so", which
// ResolveBundlePath later places beside the executable.
ProjectDescription ProjectDescription::FromDataFolder(const std::string& dataFolder) {
  return ProjectDescription{dataFolder + "/assets", dataFolder + "/app.so", {}};
}

std::string ExecutableFolder() {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer));
  // readlink cuts a long path silently and adds no terminator, so a full buffer counts as failure
  // and the string is built from the length.
  if (n <= 0 || n >= static_cast<ssize_t>(sizeof(buffer))) {
    return {};
  }
  std::string path(buffer, static_cast<size_t>(n));
  auto slash = path.rfind('/');
  // Keeps the final slash, so a relative path can be appended directly: "/opt/demo/app" gives
  // "/opt/demo/".
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Relative paths start at the executable's folder, not the working directory. If that folder
// cannot be found, the path comes back unchanged.
std::string ResolveBundlePath(const std::string& path) {
  if (!path.empty() && path.front() == '/') {
    return path;
  }
  return ExecutableFolder() + path;
}

namespace {

// `shown` is what the compositor's frames say where the toolkit cannot tell minimised (Wayland).
WindowState StateOf(GtkWindow* window, bool shown) {
  WindowState state;
  if (window == nullptr) {
    return state;
  }
  state.visible = gtk_widget_get_visible(GTK_WIDGET(window));
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  // Either sign is enough. Before the window is realized there is no surface, and only `shown`
  // counts.
  state.minimized = (surface != nullptr && (gdk_window_get_state(surface) & GDK_WINDOW_STATE_ICONIFIED) != 0) || !shown;
  state.active = gtk_window_is_active(window);
  return state;
}

// Hidden is tested first, so it wins over an active flag; a visible window without the focus is
// kInactive.
AppLifecycleState LifecycleOf(const WindowState& state) {
  if (!state.visible || state.minimized) {
    return AppLifecycleState::kHidden;
  }
  return state.active ? AppLifecycleState::kResumed : AppLifecycleState::kInactive;
}

// The runner sees this object as controller and engine, the app as its context. GTK signals, idle
// sources and the timer hold a bare `this`, so each must be disconnected or removed before the
// object goes.
class EmbeddedApp final : public ViewController, public Engine, public AppContext {
 public:
  explicit EmbeddedApp(ProjectDescription project) : project_(std::move(project)) {
    // Sinking turns the new widget's floating reference into one that GObjectPtr can own, so the
    // view survives being taken out of a container.
    view_ = GObjectPtr<GtkWidget>(GTK_WIDGET(g_object_ref_sink(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0))));
    gtk_widget_show(view_.get());
    gtk_widget_set_name(view_.get(), "engine-view");
    gtk_widget_set_hexpand(view_.get(), TRUE);
    gtk_widget_set_vexpand(view_.get(), TRUE);
    // The toplevel is unknown until the view is placed in a window and realized, so window
    // tracking begins there.
    g_signal_connect(view_.get(), "realize", G_CALLBACK(&EmbeddedApp::OnRealize), this);
  }

  // The order matters: first everything that could call back into this object is stopped, then the
  // app's shutdown handler runs while the hub and its widgets still exist, and only then are those
  // dropped.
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
    // The hub has to exist by now, because the entry function may already ask for Messenger(). A
    // result other than 0 makes Create fail.
    return entry(this) == 0;
  }

  // ViewController
  Engine* GetEngine() override { return this; }
  GtkWidget* GetView() override { return view_.get(); }

  // Engine
  BinaryMessenger& GetMessenger() override { return hub_->RunnerSide(); }
  void SetNextFrameCallback(std::function<void()> callback) override {
    nextFrame_ = std::move(callback);
    // The app was ready before the runner asked, so the callback is scheduled now.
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
  // The present state is not replayed; a handler hears the next change.
  void SetLifecycleHandler(std::function<void(AppLifecycleState)> handler) override {
    lifecycle_ = std::move(handler);
  }
  void SetShutdownHandler(std::function<void()> handler) override { shutdown_ = std::move(handler); }

 private:
  void RemoveContent() {
    // The list is a fresh copy, so children can be removed while walking it; freeing it leaves the
    // widgets alone.
    GList* children = gtk_container_get_children(GTK_CONTAINER(view_.get()));
    for (GList* item = children; item != nullptr; item = item->next) {
      gtk_container_remove(GTK_CONTAINER(view_.get()), GTK_WIDGET(item->data));
    }
    g_list_free(children);
  }

  void ScheduleFrameCallback() {
    // One source at a time. Without a callback, framePending_ remembers the frame until
    // SetNextFrameCallback.
    if (frameSource_ != 0 || !nextFrame_) {
      return;
    }
    // Never inside the app's own call: the runner's callback shows the window.
    frameSource_ = g_idle_add_full(G_PRIORITY_DEFAULT, &EmbeddedApp::FireFrame, this, nullptr);
  }

  static gboolean FireFrame(gpointer data) {
    auto* self = static_cast<EmbeddedApp*>(data);
    // All state is cleared before the callback runs, so that it can request another frame, and
    // nothing touches `self` after it. The id is cleared because returning G_SOURCE_REMOVE ends
    // the source.
    self->frameSource_ = 0;
    self->framePending_ = false;
    if (auto callback = std::move(self->nextFrame_)) {
      // A moved-from std::function may still test as set, and ScheduleFrameCallback relies on that
      // test.
      self->nextFrame_ = nullptr;
      callback();
    }
    return G_SOURCE_REMOVE;
  }

  static void OnRealize(GtkWidget* view, gpointer data) {
    auto* self = static_cast<EmbeddedApp*>(data);
    // The view can be realized again in another window, so the handlers on the previous one go
    // first.
    self->DisconnectWindow();
    GtkWidget* toplevel = gtk_widget_get_toplevel(view);
    // For a view outside any window, GTK returns the topmost ancestor, which need not be a
    // toplevel.
    if (!gtk_widget_is_toplevel(toplevel) || !GTK_IS_WINDOW(toplevel)) {
      return;
    }
    self->window_ = GTK_WINDOW(toplevel);
    g_signal_connect(self->window_, "notify::is-active", G_CALLBACK(&EmbeddedApp::OnWindowChanged), self);
    g_signal_connect(self->window_, "notify::visible", G_CALLBACK(&EmbeddedApp::OnWindowChanged), self);
    g_signal_connect(self->window_, "window-state-event", G_CALLBACK(&EmbeddedApp::OnWindowStateEvent), self);
    GdkWindow* surface = gtk_widget_get_window(toplevel);
    if (surface != nullptr && GDK_IS_WAYLAND_WINDOW(surface) && gtk_widget_get_frame_clock(toplevel) != nullptr) {
      self->WatchFrames(toplevel);
    }
    self->ReportLifecycle();
  }

  static void OnWindowChanged(GObject*, GParamSpec*, gpointer data) {
    static_cast<EmbeddedApp*>(data)->ReportLifecycle();
  }
  static gboolean OnWindowStateEvent(GtkWidget*, GdkEventWindowState*, gpointer data) {
    static_cast<EmbeddedApp*>(data)->ReportLifecycle();
    return FALSE;
  }

  // Wayland: minimised is judged from the compositor's frames (engine/frame_delivery_watch.h).
  void WatchFrames(GtkWidget* toplevel) {
    frameClock_ = RefObject(gtk_widget_get_frame_clock(toplevel));
    g_signal_connect(frameClock_.get(), "after-paint", G_CALLBACK(&EmbeddedApp::OnAfterPaint), this);
    // Mapping decides whether frames are watched, and notify::visible does not report it.
    g_signal_connect(toplevel, "map", G_CALLBACK(&EmbeddedApp::OnWindowMapChanged), this);
    g_signal_connect(toplevel, "unmap", G_CALLBACK(&EmbeddedApp::OnWindowMapChanged), this);
    frameWatch_ = std::make_unique<FrameDeliveryWatch>(FrameDeliveryWatch::Actions{
        .draw =
            [this] {
              // One pixel: GTK commits the frame that draws it and asks for its callback.
              GdkWindow* surface = window_ != nullptr ? gtk_widget_get_window(GTK_WIDGET(window_)) : nullptr;
              if (surface != nullptr) {
                const GdkRectangle pixel{gdk_window_get_width(surface) / 2, gdk_window_get_height(surface) / 2, 1, 1};
                gdk_window_invalidate_rect(surface, &pixel, FALSE);
              }
            },
        .requestFrame = [this] { gdk_frame_clock_request_phase(frameClock_.get(), GDK_FRAME_CLOCK_PHASE_AFTER_PAINT); },
        .shownChanged = [this](bool) { ReportLifecycle(); },
    });
  }

  static void OnAfterPaint(GdkFrameClock*, gpointer data) {
    auto* self = static_cast<EmbeddedApp*>(data);
    // frameWatch_ needs no null test: DisconnectWindow disconnects this signal before it drops the
    // watch.
    self->frameWatch_->OnFrame(FrameDeliveryWatch::Clock::now());
  }
  static void OnWindowMapChanged(GtkWidget*, gpointer data) { static_cast<EmbeddedApp*>(data)->ReportLifecycle(); }
  static gboolean OnFrameTimer(gpointer data) {
    static_cast<EmbeddedApp*>(data)->frameWatch_->OnTimer(FrameDeliveryWatch::Clock::now());
    return G_SOURCE_CONTINUE;
  }

  // A window with the keyboard is shown, whatever its frames do; one that is not mapped is not
  // minimised but hidden, which its visibility says.
  void UpdateFrameWatch() {
    if (!frameWatch_) {
      return;
    }
    const bool watch =
        window_ != nullptr && gtk_widget_get_mapped(GTK_WIDGET(window_)) && !gtk_window_is_active(window_);
    // Acts only on a switch, which keeps timer and watch in step: both run or neither does.
    if (watch == frameWatch_->Watching()) {
      return;
    }
    if (watch) {
      // 1000 / 2 = 500 ms, the longest beat that OnTimer allows.
      frameTimer_ = g_timeout_add(FrameDeliveryWatch::kProbeInterval.count() / 2, &EmbeddedApp::OnFrameTimer, this);
      frameWatch_->Start(FrameDeliveryWatch::Clock::now());
    } else {
      g_source_remove(frameTimer_);
      frameTimer_ = 0;
      frameWatch_->Stop();
    }
  }

  bool Shown() const { return !frameWatch_ || frameWatch_->Shown(); }

  WindowState GetWindowState() const override { return StateOf(window_, Shown()); }

  void SetWindowStateHandler(std::function<void(const WindowState&)> handler) override {
    windowState_ = std::move(handler);
  }

  void ReportLifecycle() {
    // A judgement that changes inside UpdateFrameWatch calls back here. That nested call returns
    // at once, and the outer one reads Shown() afterwards, so the change is still reported.
    if (reporting_) {
      return;
    }
    reporting_ = true;
    UpdateFrameWatch();
    reporting_ = false;
    const WindowState window = StateOf(window_, Shown());
    if (window != lastWindow_) {
      // Stored before the handler runs, so a report made from within it compares with the new
      // state.
      lastWindow_ = window;
      if (windowState_) {
        windowState_(window);
      }
    }
    const AppLifecycleState state = LifecycleOf(window);
    // Different window states can share a lifecycle state: a minimised window that then becomes
    // invisible stays kHidden, so only windowState_ hears of it.
    if (state == lastLifecycle_) {
      return;
    }
    lastLifecycle_ = state;
    if (lifecycle_) {
      lifecycle_(state);
    }
  }

  void DisconnectWindow() {
    if (frameTimer_ != 0) {
      g_source_remove(frameTimer_);
      frameTimer_ = 0;
    }
    // The clock's signal is disconnected before the watch is destroyed, since OnAfterPaint uses
    // the watch unchecked. The held reference keeps the clock valid for this.
    if (frameClock_) {
      g_signal_handlers_disconnect_by_data(frameClock_.get(), this);
      frameClock_.reset();
    }
    frameWatch_.reset();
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
  // Empty until the first report, so that whatever state comes first counts as a change.
  std::optional<AppLifecycleState> lastLifecycle_;
  std::function<void(const WindowState&)> windowState_;
  WindowState lastWindow_;
  std::function<void()> shutdown_;
  // Borrowed, with no reference held; null while no window is tracked.
  GtkWindow* window_ = nullptr;
  GObjectPtr<GdkFrameClock> frameClock_;
  std::unique_ptr<FrameDeliveryWatch> frameWatch_;
  guint frameTimer_ = 0;
  bool reporting_ = false;
};

}  // namespace

std::unique_ptr<ViewController> ViewController::Create(const ProjectDescription& project) {
  auto app = std::make_unique<EmbeddedApp>(project);
  // On failure the destructor still runs, including any shutdown handler the app had already set,
  // and the caller gets null.
  if (!app->Start()) {
    return nullptr;
  }
  return app;
}

}  // namespace tilvesen::engine
