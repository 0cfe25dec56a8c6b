// What a browser reports once it has happened. Observers are told in the order they were added.
#pragma once

#include <cstdint>
#include <string>

#include "browser/browser_types.h"

namespace tilvesen::browser {

class WebViewObserver {
 public:
  virtual ~WebViewObserver() = default;

  // The top document only: a navigation the delegate let start (each allowed redirect step too).
  virtual void OnLoadStarted(const std::string& uri) = 0;
  // The top document only: loaded, with its HTTP status (0 when the engine cannot tell).
  virtual void OnLoadFinished(int32_t http_status_code) = 0;
  // The top document only: failed, or cancelled (OperationCanceled) by a verdict or a later load.
  // `http_status_code`: the status of an error answer the engine could not show, else 0.
  virtual void OnLoadFailed(WebErrorStatus status, int32_t http_status_code) = 0;
  // Only the top document's window.chrome.webview.postMessage reaches this.
  virtual void OnWebMessageReceived(const WebMessageReceivedArgs& args) = 0;
  virtual void OnProcessFailed(const ProcessFailedArgs& args) = 0;
  // A download this page started finished or failed.
  virtual void OnDownloadCompleted(const DownloadCompletedArgs&) {}
};

}  // namespace tilvesen::browser
