// A top-level window for the host's unit tests: a foreground flag, a
// minimised flag, and a log of what the host asked of it.
#pragma once

#include <string>
#include <vector>

#include "host/host_window.h"

namespace tilvesen::host::testing {

class FakeHostWindow : public HostWindow {
 public:
  bool IsForeground() const override { return foreground; }
  bool IsMinimized() const override { return minimized; }
  void Restore() override {
    minimized = false;
    log.push_back("Restore");
  }
  void BringToFront() override {
    // A window manager may refuse to activate a window.
    foreground = foreground || activates;
    log.push_back("BringToFront");
  }
  void FocusView() override { log.push_back("FocusView"); }
  void SetDarkTitleBar(bool dark) override {
    log.push_back(std::string("DarkTitleBar ") + (dark ? "true" : "false"));
  }

  bool foreground = true;
  bool minimized = false;
  bool activates = true;
  std::vector<std::string> log;
};

}  // namespace tilvesen::host::testing
