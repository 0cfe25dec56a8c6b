/*
 * Reduces GIO's network flag to a one-entry list of connection types. Both the one-off check and
 * the change signal go through typesFor, so they answer alike. A subscription is an object tied to
 * the signal: it connects when built and disconnects when destroyed.
 */
#include "src/home/connectivity_monitor.h"

#include <chrono>

namespace tilvesen {
namespace {

class NetworkChangedSubscription : public ConnectivityMonitor::Subscription {
 public:
  NetworkChangedSubscription(GNetworkMonitor* monitor, ConnectivityMonitor::ChangeHandler handler)
      : _monitor(engine::RefObject(monitor)), _handler(std::move(handler)) {
    _signal = g_signal_connect(monitor, "network-changed", G_CALLBACK(&NetworkChangedSubscription::_onChanged), this);
  }
  // The signal was connected with a raw this, so leaving it connected would let a later change
  // reach a destroyed object.
  ~NetworkChangedSubscription() override { g_signal_handler_disconnect(_monitor.get(), _signal); }

 private:
  static void _onChanged(GNetworkMonitor*, gboolean available, gpointer data) {
    auto* self = static_cast<NetworkChangedSubscription*>(data);
    self->_handler(NetworkMonitorConnectivity::typesFor(available != FALSE));
  }

  engine::GObjectPtr<GNetworkMonitor> _monitor;
  ConnectivityMonitor::ChangeHandler _handler;
  gulong _signal = 0;
};

}  // namespace

std::vector<ConnectionType> NetworkMonitorConnectivity::typesFor(bool networkAvailable) {
  return {networkAvailable ? ConnectionType::other : ConnectionType::none};
}

engine::Task<std::vector<ConnectionType>> NetworkMonitorConnectivity::checkConnectivity() {
  // The answer comes from the main loop, never inside the caller's own call.
  co_await engine::Delay(std::chrono::milliseconds(0));
  GNetworkMonitor* monitor = g_network_monitor_get_default();
  // Without a monitor the answer is none, which the watcher reads as offline.
  co_return typesFor(monitor != nullptr && g_network_monitor_get_network_available(monitor) != FALSE);
}

std::unique_ptr<ConnectivityMonitor::Subscription> NetworkMonitorConnectivity::onConnectivityChanged(
    ChangeHandler handler) {
  GNetworkMonitor* monitor = g_network_monitor_get_default();
  if (monitor == nullptr) {
    // Null means that no change will be reported; the caller must accept an empty pointer.
    return nullptr;
  }
  return std::make_unique<NetworkChangedSubscription>(monitor, std::move(handler));
}

}  // namespace tilvesen
