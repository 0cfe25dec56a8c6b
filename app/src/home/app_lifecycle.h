#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "engine/embedding.h"

namespace tilvesen {

using engine::AppLifecycleState;

// The app's lifecycle as the engine reports it (resumed, inactive, hidden), passed on to any number
// of listeners.
class AppLifecycle {
 public:
  using Handler = std::function<void(AppLifecycleState)>;

  // Stops its handler when destroyed.
  class Listener {
   public:
    Listener(std::weak_ptr<std::map<int, Handler>> handlers, int id) : _handlers(std::move(handlers)), _id(id) {}
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

   private:
    std::weak_ptr<std::map<int, Handler>> _handlers;
    int _id;
  };

  std::unique_ptr<Listener> listen(Handler onChange);
  // A report of the same state as the last one reaches nobody.
  void report(AppLifecycleState state);
  std::optional<AppLifecycleState> current() const { return _current; }

 private:
  std::shared_ptr<std::map<int, Handler>> _handlers = std::make_shared<std::map<int, Handler>>();
  int _nextId = 1;
  std::optional<AppLifecycleState> _current;
};

// Turns lifecycle states into hide and show: hidden is a hide, leaving hidden after one is a show.
class HideShowListener {
 public:
  HideShowListener(AppLifecycle& lifecycle, std::function<void()> onHide, std::function<void()> onShow);

 private:
  std::function<void()> _onHide;
  std::function<void()> _onShow;
  bool _hidden = false;
  std::unique_ptr<AppLifecycle::Listener> _listener;
};

}  // namespace tilvesen
