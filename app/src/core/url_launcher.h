#pragma once

#include <string>

#include "engine/task.h"

namespace tilvesen {

// Opens a URL in the desktop's default application for its scheme.
class UrlLauncher {
 public:
  virtual ~UrlLauncher() = default;
  // True when the desktop took the URL; never throws.
  virtual engine::Task<bool> launch(std::string url) = 0;
};

// The desktop's launcher: GIO's default handler for the URI's scheme.
class DesktopUrlLauncher : public UrlLauncher {
 public:
  engine::Task<bool> launch(std::string url) override;
};

}  // namespace tilvesen
