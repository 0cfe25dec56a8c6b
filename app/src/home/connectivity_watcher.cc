/*
 * Feeds a one-off check and the monitor's change reports into _update, which passes on only real
 * changes. start needs a monitor and does nothing after dispose, since the task scope is gone by
 * then. Whichever source answers first supplies the initial report.
 */
#include "src/home/connectivity_watcher.h"

#include <algorithm>

namespace tilvesen {

ConnectivityWatcher::ConnectivityWatcher(OnChanged onChanged, std::unique_ptr<ConnectivityMonitor> monitor)
    : _onChanged(std::move(onChanged)), _monitor(std::move(monitor)) {}

ConnectivityWatcher::~ConnectivityWatcher() { dispose(); }

bool ConnectivityWatcher::isOnline(const std::vector<ConnectionType>& types) {
  return std::any_of(types.begin(), types.end(), [](ConnectionType type) { return type != ConnectionType::none; });
}

void ConnectivityWatcher::start() {
  if (!_monitor || !_tasks) {
    return;
  }
  _tasks->Spawn(_checkOnce());
  try {
    // A monitor that throws here leaves just the one-off check spawned above.
    _subscription =
        _monitor->onConnectivityChanged([this](const std::vector<ConnectionType>& types) { _update(types); });
  } catch (...) {
    _subscription.reset();
  }
}

void ConnectivityWatcher::dispose() {
  _subscription.reset();
  // A first answer still on its way is dropped with its task.
  _tasks.reset();
}

engine::Task<void> ConnectivityWatcher::_checkOnce() {
  std::optional<std::vector<ConnectionType>> types;
  try {
    types = co_await _monitor->checkConnectivity();
  } catch (...) {
    types.reset();
  }
  if (types) {
    _update(*types);
  }
}

void ConnectivityWatcher::_update(const std::vector<ConnectionType>& types) {
  const bool online = isOnline(types);
  // _online is empty at first and equals neither true nor false, so the first report passes:
  // online, online, offline gives (true, true), then (false, false).
  if (_online == online) {
    return;
  }
  const bool initial = !_online.has_value();
  _online = online;
  if (_onChanged) {
    _onChanged(online, initial);
  }
}

}  // namespace tilvesen
