#pragma once

#include <gdk/gdk.h>

#include <string>

#include "engine/task.h"

namespace tilvesen {

// The loading screen's logo, decoded into memory before the app's first frame so that the loading
// view can show it at once.
class LoadingView {
 public:
  static constexpr const char* kLogoAsset = "assets/icon/splash_logo.png";

  // Completes when the logo at `path` is decoded or has failed to load; never throws.
  static engine::Task<void> precacheLogo(std::string path);
  // The decoded logo, or nullptr when it is not (yet) decoded.
  static GdkTexture* cachedLogo();
};

}  // namespace tilvesen
