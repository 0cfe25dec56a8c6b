// The WebKitGTK 4.1 (GTK 3) backend: environments whose browsers are placed as overlay children
// of the window's GtkOverlay.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "browser/backend.h"
#include "engine/gobject_ptr.h"

namespace tilvesen::browser {

class BrowserContext;

class BrowserBackend final : public Backend {
 public:
  // `web_process_folder` holds the request guard the web processes load.
  BrowserBackend(GtkOverlay* overlay, std::string web_process_folder);

  ResultCode CreateEnvironment(const EnvironmentOptions& options, EnvironmentDone done) override;
  // The context, its network process and one web process with its view, once and before the
  // first environment, which is made on them if it is for the same folders.
  void Prepare(const ProfileFolders& folders) override;

 private:
  bool HasRequestGuard() const;

  engine::GObjectPtr<GtkOverlay> overlay_;
  std::string web_process_folder_;
  std::shared_ptr<BrowserContext> prepared_;
  bool environment_made_ = false;
};

}  // namespace tilvesen::browser
