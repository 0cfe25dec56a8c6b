#pragma once

#include <memory>
#include <optional>

#include "src/home/app_lifecycle.h"
#include "src/home/wake_lock.h"

namespace tilvesen {

// Keeps the display on while the app is in the foreground (resumed or inactive) and lets it sleep
// while the app is hidden.
class KeepAwake {
 public:
  KeepAwake(AppLifecycle& lifecycle, std::unique_ptr<WakeLock> wakeLock);
  ~KeepAwake();
  KeepAwake(const KeepAwake&) = delete;
  KeepAwake& operator=(const KeepAwake&) = delete;

  void start();
  void dispose();

  static bool wantsAwake(AppLifecycleState state);

 private:
  void _apply(bool on);

  AppLifecycle& _lifecycle;
  std::unique_ptr<WakeLock> _wakeLock;
  std::unique_ptr<AppLifecycle::Listener> _listener;
  // The state last asked for; absent at first and after a failed request, so the next one retries.
  std::optional<bool> _enabled;
  bool _disposed = false;
};

}  // namespace tilvesen
