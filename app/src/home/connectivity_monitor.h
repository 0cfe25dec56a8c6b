#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/task.h"

namespace tilvesen {

enum class ConnectionType { none, wifi, ethernet, mobile, vpn, bluetooth, satellite, other };

// The platform's view of the network: the current connection types, on request and on every change.
class ConnectivityMonitor {
 public:
  using ChangeHandler = std::function<void(const std::vector<ConnectionType>& types)>;

  // Ends its subscription when destroyed.
  class Subscription {
   public:
    virtual ~Subscription() = default;
  };

  virtual ~ConnectivityMonitor() = default;
  // May throw; the watcher ignores such a failure.
  virtual engine::Task<std::vector<ConnectionType>> checkConnectivity() = 0;
  virtual std::unique_ptr<Subscription> onConnectivityChanged(ChangeHandler handler) = 0;
};

// GIO's network monitor. It tells only whether a network is there, not which kind: a network is
// reported as [other], none as [none].
class NetworkMonitorConnectivity : public ConnectivityMonitor {
 public:
  engine::Task<std::vector<ConnectionType>> checkConnectivity() override;
  std::unique_ptr<Subscription> onConnectivityChanged(ChangeHandler handler) override;

  static std::vector<ConnectionType> typesFor(bool networkAvailable);
};

}  // namespace tilvesen
