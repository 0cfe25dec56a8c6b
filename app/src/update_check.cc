#include "src/update_check.h"

namespace tilvesen {

// The manifests are not read yet: a check finds nothing to offer.
engine::Task<void> UpdateCheck::run(GtkOverlay* /*context*/, PromptCallback /*onPrompt*/) { co_return; }

}  // namespace tilvesen
