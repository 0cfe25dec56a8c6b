#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "src/home/connectivity_monitor.h"
#include "src/core/url_launcher.h"
#include "src/home/wake_lock.h"
#include "src/web_surface/web_surface.h"

namespace tilvesen::testing {

// Records every command as one line ("load URL", "setCovered 1", ...).
class FakeController : public WebSurfaceController {
 public:
  // The log is not owned and must outlive the controller.
  explicit FakeController(std::vector<std::string>* log) : _log(log) {}
  engine::Task<void> load(std::string url) override {
    _log->push_back("load " + url);
    co_return;
  }
  engine::Task<void> goBack() override {
    _log->push_back("goBack");
    co_return;
  }
  engine::Task<bool> canGoBack() override {
    _log->push_back("canGoBack");
    co_return history;
  }
  engine::Task<void> setCovered(bool covered) override {
    _log->push_back(std::string("setCovered ") + (covered ? "1" : "0"));
    co_return;
  }
  engine::Task<bool> announce(std::string text) override {
    _log->push_back("announce " + text);
    co_return pageSpeaks;
  }

  // Both flags are read when a command runs, so a test can change them between two calls.
  bool history = false;
  bool pageSpeaks = true;

 private:
  std::vector<std::string>* _log;
};

class FakeLauncher : public UrlLauncher {
 public:
  engine::Task<bool> launch(std::string url) override {
    urls.push_back(url);
    co_return opens;
  }
  std::vector<std::string> urls;
  bool opens = true;
};

// Answers the first request with `first` at once; `report` pushes a change.
class FakeMonitor : public ConnectivityMonitor {
 public:
  // The caller supplies the slot and keeps a copy, which is how it pushes changes once the monitor
  // has been moved away. It must not be null, because subscribing writes through it.
  explicit FakeMonitor(std::optional<std::vector<ConnectionType>> first, std::shared_ptr<ChangeHandler> handler)
      : _first(std::move(first)), _handler(std::move(handler)) {}
  engine::Task<std::vector<ConnectionType>> checkConnectivity() override {
    if (!_first) {
      throw std::runtime_error("no answer");
    }
    co_return *_first;
  }
  std::unique_ptr<Subscription> onConnectivityChanged(ChangeHandler handler) override {
    *_handler = std::move(handler);
    return std::make_unique<Held>(_handler);
  }

 private:
  struct Held : Subscription {
    explicit Held(std::shared_ptr<ChangeHandler> handler) : handler(std::move(handler)) {}
    // Leaves an empty handler behind, so a test can see that the subscription has ended.
    ~Held() override { *handler = nullptr; }
    std::shared_ptr<ChangeHandler> handler;
  };
  std::optional<std::vector<ConnectionType>> _first;
  std::shared_ptr<ChangeHandler> _handler;
};

class NullWakeLock : public WakeLock {
 public:
  bool enable(bool) override { return true; }
};

}  // namespace tilvesen::testing
