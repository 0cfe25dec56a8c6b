#pragma once

#include <functional>
#include <string>

#include "engine/task.h"
#include "src/home/load_error.h"
#include "src/web_surface/page_state.h"

namespace tilvesen {

// The home screen's only handle on the browser.
class WebSurfaceController {
 public:
  virtual ~WebSurfaceController() = default;

  // Each completes when the runner answered.
  virtual engine::Task<void> load(std::string url) = 0;
  virtual engine::Task<void> goBack() = 0;
  // A missing or failed answer counts as false.
  virtual engine::Task<bool> canGoBack() = 0;
  // While covered the browser is hidden so that the app's own content can be seen.
  virtual engine::Task<void> setCovered(bool covered) = 0;
  // Whether the page speaks `text` to screen readers; false leaves it to the system.
  virtual engine::Task<bool> announce(std::string text) = 0;
};

// How the web surface reports to the home screen. All six are required.
struct WebSurfaceCallbacks {
  std::function<void(WebSurfaceController&)> onCreated;
  std::function<void()> onLoadStarted;
  std::function<void()> onLoadFinished;
  std::function<void(const LoadError&)> onLoadFailed;
  std::function<void(const PageState&)> onPageState;
  std::function<void(const std::string&)> onNotice;
};

}  // namespace tilvesen
