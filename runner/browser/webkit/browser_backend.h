// The WebKitGTK 4.1 (GTK 3) backend: environments whose browsers are placed as overlay children
// of the window's GtkOverlay.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "browser/backend.h"
#include "engine/gobject_ptr.h"

namespace tilvesen::browser {

class BrowserBackend final : public Backend {
 public:
  // `web_process_folder` holds the request guard the web processes load.
  BrowserBackend(GtkOverlay* overlay, std::string web_process_folder);

  ResultCode CreateEnvironment(const EnvironmentOptions& options, EnvironmentDone done) override;

 private:
  engine::GObjectPtr<GtkOverlay> overlay_;
  std::string web_process_folder_;
};

}  // namespace tilvesen::browser
