#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <optional>

#include "src/window_frame.h"
#include "src/window_placement.h"

namespace tilvesen::runner {

// The main window's size, position and maximised state across starts, kept in
// "window_state.json" beside the app's preferences and replaced atomically. The position is
// known and restored on X11 only: Wayland lets no window know or choose where it is.
class WindowPlacementStore {
 public:
  static constexpr const char* kFileName = "window_state.json";

  explicit WindowPlacementStore(std::filesystem::path folder);
  ~WindowPlacementStore();
  WindowPlacementStore(const WindowPlacementStore&) = delete;
  WindowPlacementStore& operator=(const WindowPlacementStore&) = delete;

  // $XDG_DATA_HOME/Tessaro/Tilvesen, where the preferences live.
  static std::filesystem::path DefaultFolder();

  // What was saved; nothing when there is no file or it cannot be read.
  std::optional<WindowPlacement> Load() const;
  // False when the file cannot be written; the old file then stays.
  bool Save(const WindowPlacement& placement) const;

  // The saved placement fitted to the work areas of the monitors of `display`.
  std::optional<WindowPlacement> Restore(GdkDisplay* display, int fallbackWidth, int fallbackHeight) const;

  // Follows `window` (created with the placement's frame size, src/window_frame.h): moves it to
  // the placement's position when it is realised, and saves where it is when it goes away. One
  // window at a time.
  void Track(GtkWindow* window, const std::optional<WindowPlacement>& placement);

  // Where the tracked window is now, as Save stores it.
  WindowPlacement Read() const;

 private:
  void Untrack();
  static void OnRealize(GtkWidget* widget, gpointer data);
  static void OnUnrealize(GtkWidget* widget, gpointer data);
  static void OnDestroy(GtkWidget* widget, gpointer data);
  static void OnSizeAllocate(GtkWidget* widget, GdkRectangle* allocation, gpointer data);
  static GdkFilterReturn OnXEvent(GdkXEvent* event, GdkEvent* translated, gpointer data);
  void StopWatchingTheWindowManager();
  void MoveTo() const;

  std::filesystem::path folder_;
  GtkWindow* window_ = nullptr;
  GdkWindow* watched_ = nullptr;  // until a window manager has taken the window on
  std::optional<WindowPlacement> placement_;
  std::optional<FrameSize> normal_;  // the frame's size when last neither maximised, tiled nor fullscreen
};

}  // namespace tilvesen::runner
