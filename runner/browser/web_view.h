// A browser's page: commands, its delegate and its observers.
#pragma once

#include <functional>
#include <string>

#include "browser/browser_types.h"
#include "browser/settings.h"
#include "browser/web_view_delegate.h"
#include "browser/web_view_observer.h"

namespace tilvesen::browser {

class WebView {
 public:
  virtual ~WebView() = default;

  virtual Settings* GetSettings() = 0;  // null when unavailable
  // A main-frame navigation, asked about (OnNavigationStarting) before the engine is handed the
  // address: a refused address is never connected to.
  virtual void Navigate(const std::string& uri) = 0;
  virtual void Reload() = 0;
  virtual void GoBack() = 0;
  virtual bool CanGoBack() const = 0;
  // The main frame's current URI; after a failed load, the document that failed.
  virtual std::string Source() const = 0;
  // Runs at the start of every later top-level document, in the page's world.
  virtual void AddScriptToExecuteOnDocumentCreated(const std::string& script) = 0;
  // Runs in the current top-level document; the result is discarded.
  virtual void ExecuteScript(const std::string& script) = 0;
  // Delivers the JSON value to the page's window.chrome.webview "message"
  // listeners. Invalid JSON is not delivered.
  virtual void PostWebMessageAsJson(const std::string& json) = 0;
  // Clears the HTTP disk cache of the profile and nothing else. On success
  // `done` is called later with the outcome; on a failure return it is not.
  virtual ResultCode ClearDiskCache(std::function<void(ResultCode)> done) = 0;

  // The one delegate asked for every verdict (null: none); it must outlive the browser or be
  // cleared first. Observers likewise.
  virtual void SetDelegate(WebViewDelegate* delegate) = 0;
  virtual void AddObserver(WebViewObserver* observer) = 0;
  virtual void RemoveObserver(WebViewObserver* observer) = 0;
};

}  // namespace tilvesen::browser
