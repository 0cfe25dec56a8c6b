// Commands issued while the engine waits for an answer (from inside a verdict) run once it has
// it: from a high-priority idle callback after the event; any other command runs at once.
#pragma once

#include <glib.h>

#include <deque>
#include <functional>

namespace tilvesen::browser {

class DeferredCommands {
 public:
  DeferredCommands() = default;
  ~DeferredCommands() { Clear(); }
  DeferredCommands(const DeferredCommands&) = delete;
  DeferredCommands& operator=(const DeferredCommands&) = delete;

  // `waiting`: the engine is waiting for an answer now.
  void Run(std::function<void()> command, bool waiting);
  // Queued ahead of everything else.
  void RunFirst(std::function<void()> command);
  // Called once an event is over: queued commands run soon.
  void Schedule();
  // Drops everything queued; nothing runs from here on.
  void Clear();

 private:
  static gboolean Flush(gpointer self);

  std::deque<std::function<void()>> queue_;
  guint source_ = 0;
  bool cleared_ = false;
};

}  // namespace tilvesen::browser
