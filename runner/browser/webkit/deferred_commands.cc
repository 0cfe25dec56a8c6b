/*
 * Runs a command at once or holds it in a queue that one idle source empties in a batch. `source_`
 * is nonzero while that source is pending, which keeps Schedule from adding a second one.
 */
#include "browser/webkit/deferred_commands.h"

#include <utility>

namespace tilvesen::browser {

void DeferredCommands::Run(std::function<void()> command, bool waiting) {
  if (cleared_) {
    return;
  }
  if (waiting) {
    queue_.push_back(std::move(command));
    return;
  }
  command();
}

void DeferredCommands::RunFirst(std::function<void()> command) {
  if (!cleared_) {
    queue_.push_front(std::move(command));
  }
}

void DeferredCommands::Schedule() {
  if (cleared_ || queue_.empty() || source_ != 0) {
    return;
  }
  source_ = g_idle_add_full(G_PRIORITY_HIGH_IDLE, Flush, this, nullptr);
}

void DeferredCommands::Clear() {
  cleared_ = true;
  if (source_ != 0) {
    g_source_remove(source_);
    source_ = 0;
  }
  queue_.clear();
}

gboolean DeferredCommands::Flush(gpointer data) {
  auto* self = static_cast<DeferredCommands*>(data);
  self->source_ = 0;
  // The batch is moved out because a command may queue more while the loop runs; those land in the
  // emptied queue and wait for the next idle turn.
  auto commands = std::move(self->queue_);
  self->queue_.clear();
  for (auto& command : commands) {
    if (self->cleared_) {
      break;
    }
    command();
  }
  // Commands queued by the ones just run.
  self->Schedule();
  return G_SOURCE_REMOVE;
}

}  // namespace tilvesen::browser
