#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "engine/task.h"

namespace tilvesen {

// Tells the user about a newer version, or insists when the running one is no longer supported.
class UpdateCheck {
 public:
  // Awaited with true before a prompt shows and with false after a suggestion closed.
  using PromptCallback = std::function<engine::Task<void>(bool covered)>;

  // `context` is the layer the prompt is drawn in. Completes when the check and any prompt are over; never fails.
  engine::Task<void> run(GtkOverlay* context, PromptCallback onPrompt);
};

}  // namespace tilvesen
