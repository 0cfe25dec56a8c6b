#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/binary_messenger.h"

namespace tilvesen::engine {

// Where the engine finds the app. Relative paths are taken relative to the running program's folder.
struct ProjectDescription {
  std::string assetsPath;
  std::string appLibraryPath;
  std::vector<std::string> entrypointArguments;

  // The layout of the bundle: "<data>/assets" and "<data>/app.so". GTK and Pango bring their own
  // Unicode data, so there is no separate ICU data file.
  static ProjectDescription FromDataFolder(const std::string& dataFolder);
};

enum class AppLifecycleState { kResumed, kInactive, kHidden };

// The state of the window the view is in. The engine watches it once for both sides: the app hears
// it as its lifecycle, the runner as this.
struct WindowState {
  bool visible = false;
  bool minimized = false;
  bool active = false;
  friend bool operator==(const WindowState&, const WindowState&) = default;
};

// What the app library's entry receives. It lives until the app's shutdown handler has run.
class AppContext {
 public:
  virtual ~AppContext() = default;

  virtual BinaryMessenger& Messenger() = 0;
  // The app's root widget goes here; it fills the view.
  virtual void SetContent(GtkWidget* root) = 0;
  virtual GtkWidget* View() = 0;
  virtual const std::vector<std::string>& Arguments() const = 0;
  // The file of an asset, e.g. "assets/sounds/launch_chime.wav".
  virtual std::string AssetPath(std::string_view key) const = 0;
  // The app has built its first frame; the window may be shown.
  virtual void FrameReady() = 0;
  virtual void SetLifecycleHandler(std::function<void(AppLifecycleState)> handler) = 0;
  // Runs when the engine shuts down, before the view goes away.
  virtual void SetShutdownHandler(std::function<void()> handler) = 0;
};

// The app library exports exactly this C symbol. It returns 0 when the app is running.
using AppEntry = int (*)(AppContext* context);
inline constexpr const char* kAppEntrySymbol = "tilvesen_app_main";

// The engine as the runner sees it.
class Engine {
 public:
  virtual ~Engine() = default;

  virtual BinaryMessenger& GetMessenger() = 0;
  // Called once, after the app's next frame; replaces an earlier callback that has not fired.
  virtual void SetNextFrameCallback(std::function<void()> callback) = 0;
  // The window's state now (all false before the view is in a window).
  virtual WindowState GetWindowState() const = 0;
  // Called with each change of the window's state; replaces an earlier handler.
  virtual void SetWindowStateHandler(std::function<void(const WindowState&)> handler) = 0;
};

// Loads the app library, runs its entry with the app's half of the messenger and the view, and owns
// both until it is destroyed.
class ViewController {
 public:
  // nullptr when the app cannot start: the library is missing, has no entry, or its entry failed.
  static std::unique_ptr<ViewController> Create(const ProjectDescription& project);
  virtual ~ViewController() = default;

  virtual Engine* GetEngine() = 0;
  virtual GtkWidget* GetView() = 0;
};

// The folder of the running program, with a trailing slash.
std::string ExecutableFolder();
// `path` unchanged when absolute, else joined to the program's folder.
std::string ResolveBundlePath(const std::string& path);

}  // namespace tilvesen::engine
