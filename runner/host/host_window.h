// What the web view host needs from the top-level window. The main window
// implements it over GTK; tests use a fake, so the host runs without a display.
#pragma once

namespace tilvesen::host {

class HostWindow {
 public:
  virtual ~HostWindow() = default;

  // The window is the active one: keyboard input goes to it.
  virtual bool IsForeground() const = 0;
  virtual bool IsMinimized() const = 0;
  // Un-minimises the window.
  virtual void Restore() = 0;
  // Shows and raises the window and asks for it to become the active one.
  virtual void BringToFront() = 0;
  // Gives the keyboard focus to the engine's view, below the browser.
  virtual void FocusView() = 0;
  virtual void SetDarkTitleBar(bool dark) = 0;
};

}  // namespace tilvesen::host
