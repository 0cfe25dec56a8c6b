#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "browser/browser.h"
#include "engine/embedding.h"
#include "engine/method_channel.h"
#include "host/host_window.h"
#include "host/web_view_host.h"
#include "src/launch_chime.h"
#include "src/title_bar.h"
#include "src/window_frame.h"

namespace tilvesen::runner {

// The one top-level window: the engine's view with the browser above it in an overlay. It stays
// hidden until the app has drawn its first frame.
class MainWindow final : public host::HostWindow {
 public:
  explicit MainWindow(engine::ProjectDescription project);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Creates the window and everything in it; false when the app cannot start (nothing is shown).
  bool Create(GtkApplication* application, const std::string& title, int width, int height);
  // Shows the window, the first time maximised when SetStartMaximized asked for it and in its
  // normal state otherwise; returns whether it was visible before.
  bool Show();
  void SetStartMaximized(bool maximized) { start_maximized_ = maximized; }
  void Destroy();

  GtkWindow* Handle() const { return window_; }
  GtkOverlay* Content() const { return overlay_; }
  TitleBar* GetTitleBar() const { return title_bar_.get(); }

  // What the web view host asks of the window.
  bool IsForeground() const override;
  bool IsMinimized() const override;
  void Restore() override;
  void BringToFront() override;
  void FocusView() override;
  void SetDarkTitleBar(bool dark) override;

 private:
  bool OnCreate();
  void OnDestroyed();
  static void OnWindowRealize(GtkWidget* widget, gpointer data);
  static void OnWindowMap(GtkWidget* widget, gpointer data);
  static void OnWindowDestroy(GtkWidget* widget, gpointer data);
  void OnWindowState(const engine::WindowState& state);

  engine::ProjectDescription project_;
  bool start_maximized_ = false;
  FrameSize frame_;  // asked for at creation
  GtkWindow* window_ = nullptr;
  GtkOverlay* overlay_ = nullptr;
  std::unique_ptr<TitleBar> title_bar_;
  engine::WindowState window_state_;  // as the engine last reported it
  std::unique_ptr<engine::ViewController> view_controller_;
  std::unique_ptr<browser::Backend> browser_backend_;
  std::unique_ptr<host::WebViewHost> web_view_host_;
  std::unique_ptr<engine::MethodChannel> launch_sound_channel_;
  std::unique_ptr<LaunchChime> launch_chime_;
};

}  // namespace tilvesen::runner
