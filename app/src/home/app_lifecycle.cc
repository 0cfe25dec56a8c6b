/*
 * Hands each new lifecycle state to the registered handlers, kept by id in a shared map that
 * listeners point to weakly, and builds a hide/show pair on top of that.
 */
#include "src/home/app_lifecycle.h"

namespace tilvesen {

AppLifecycle::Listener::~Listener() {
  if (auto handlers = _handlers.lock()) {
    handlers->erase(_id);
  }
}

std::unique_ptr<AppLifecycle::Listener> AppLifecycle::listen(Handler onChange) {
  const int id = _nextId++;
  _handlers->emplace(id, std::move(onChange));
  return std::make_unique<Listener>(_handlers, id);
}

void AppLifecycle::report(AppLifecycleState state) {
  if (_current == state) {
    return;
  }
  _current = state;
  // A handler may remove itself or another while it runs.
  const auto handlers = *_handlers;
  for (const auto& [id, handler] : handlers) {
    // The loop walks a copy, so this lookup skips a handler removed by an earlier one; one added
    // meanwhile waits for the next report.
    if (_handlers->contains(id)) {
      handler(state);
    }
  }
}

HideShowListener::HideShowListener(AppLifecycle& lifecycle, std::function<void()> onHide, std::function<void()> onShow)
    : _onHide(std::move(onHide)), _onShow(std::move(onShow)) {
  _listener = lifecycle.listen([this](AppLifecycleState state) {
    const bool hidden = state == AppLifecycleState::kHidden;
    // _hidden starts false, so inactive, hidden, resumed gives one hide and one show.
    if (hidden == _hidden) {
      return;
    }
    _hidden = hidden;
    if (hidden) {
      _onHide();
    } else {
      _onShow();
    }
  });
}

}  // namespace tilvesen
