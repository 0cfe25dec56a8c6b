#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/task.h"
#include "src/home/connectivity_monitor.h"

namespace tilvesen {

// Turns the platform's connectivity reports into one online/offline signal, called only when the
// state changes; `initial` marks the first report.
class ConnectivityWatcher {
 public:
  using OnChanged = std::function<void(bool online, bool initial)>;

  ConnectivityWatcher(OnChanged onChanged, std::unique_ptr<ConnectivityMonitor> monitor);
  ~ConnectivityWatcher();
  ConnectivityWatcher(const ConnectivityWatcher&) = delete;
  ConnectivityWatcher& operator=(const ConnectivityWatcher&) = delete;

  void start();
  // Nothing is reported afterwards.
  void dispose();

  // At least one type that is not "none"; an empty list is offline.
  static bool isOnline(const std::vector<ConnectionType>& types);

 private:
  engine::Task<void> _checkOnce();
  void _update(const std::vector<ConnectionType>& types);

  OnChanged _onChanged;
  std::unique_ptr<ConnectivityMonitor> _monitor;
  std::unique_ptr<ConnectivityMonitor::Subscription> _subscription;
  std::optional<bool> _online;
  std::unique_ptr<engine::TaskScope> _tasks = std::make_unique<engine::TaskScope>();
};

}  // namespace tilvesen
