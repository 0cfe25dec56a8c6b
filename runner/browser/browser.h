// The browser layer: an engine created asynchronously for a profile, a
// controller that places the browser in the window, and the web view with
// its commands and events. The host is written against these interfaces only.
//
// Everything runs on the UI thread. Completions are called exactly once and
// never from inside the call that started them. Event handlers run
// synchronously while the engine waits for their answer; a handler may call
// back into the web view (for example Navigate from NavigationStarting), and
// such calls take effect after the engine has applied the handler's answer.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "browser/browser_types.h"

namespace tilvesen::browser {

template <typename Args>
using Handler = std::function<void(Args&)>;

// Applied one by one; a setting the engine has no equivalent for is accepted
// and has no effect (docs/browser.md lists them).
class Settings {
 public:
  virtual ~Settings() = default;
  virtual void SetIsScriptEnabled(bool value) = 0;
  virtual void SetIsWebMessageEnabled(bool value) = 0;
  virtual void SetAreDefaultScriptDialogsEnabled(bool value) = 0;
  virtual void SetAreDefaultContextMenusEnabled(bool value) = 0;
  virtual void SetIsZoomControlEnabled(bool value) = 0;
  virtual void SetIsStatusBarEnabled(bool value) = 0;
  virtual void SetIsBuiltInErrorPageEnabled(bool value) = 0;
  virtual void SetAreHostObjectsAllowed(bool value) = 0;
  virtual void SetAreDevToolsEnabled(bool value) = 0;
  // Empty when the current user agent cannot be read.
  virtual std::string UserAgent() const = 0;
  virtual void SetUserAgent(const std::string& value) = 0;
  virtual void SetAreBrowserAcceleratorKeysEnabled(bool value) = 0;
  virtual void SetIsPasswordAutosaveEnabled(bool value) = 0;
  virtual void SetIsGeneralAutofillEnabled(bool value) = 0;
  virtual void SetIsReputationCheckingRequired(bool value) = 0;
};

class WebView {
 public:
  virtual ~WebView() = default;

  virtual Settings* GetSettings() = 0;  // null when unavailable
  virtual void Navigate(const std::string& uri) = 0;
  virtual void Reload() = 0;
  virtual void GoBack() = 0;
  virtual bool CanGoBack() const = 0;
  // The main frame's current URI.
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

  // A navigation of the main frame is about to start (also reloads, history
  // steps and each server redirect). Cancelling it completes it as
  // OperationCanceled.
  virtual void AddNavigationStartingHandler(Handler<NavigationStartingArgs> handler) = 0;
  // A navigation of a frame inside the page is about to start.
  virtual void AddFrameNavigationStartingHandler(Handler<NavigationStartingArgs> handler) = 0;
  // A main-frame navigation ended, successfully or not.
  virtual void AddNavigationCompletedHandler(Handler<NavigationCompletedArgs> handler) = 0;
  virtual void AddNewWindowRequestedHandler(Handler<NewWindowRequestedArgs> handler) = 0;
  virtual void AddPermissionRequestedHandler(Handler<PermissionRequestedArgs> handler) = 0;
  // Only the top-level document's window.chrome.webview.postMessage reaches this.
  virtual void AddWebMessageReceivedHandler(Handler<WebMessageReceivedArgs> handler) = 0;
  virtual void AddProcessFailedHandler(Handler<ProcessFailedArgs> handler) = 0;
};

class Controller {
 public:
  virtual ~Controller() = default;

  virtual std::shared_ptr<WebView> GetWebView() = 0;  // null when there is none
  virtual void SetIsVisible(bool visible) = 0;
  // In the coordinates of the area the browser is placed in.
  virtual void SetBounds(const Rect& bounds) = 0;
  virtual void MoveFocus(MoveFocusReason reason) = 0;
  virtual void SetDefaultBackgroundColor(Color color) = 0;
  // Removes the browser from the window; no event is raised afterwards.
  virtual void Close() = 0;
  // The keyboard focus is about to leave the page (Tab past the last or
  // before the first focusable element).
  virtual void AddMoveFocusRequestedHandler(Handler<MoveFocusRequestedArgs> handler) = 0;
};

class Environment {
 public:
  virtual ~Environment() = default;
  using ControllerDone = std::function<void(ResultCode, std::shared_ptr<Controller>)>;
  virtual ResultCode CreateController(ControllerDone done) = 0;
};

// The entry point, standing where a loader function would.
class Backend {
 public:
  virtual ~Backend() = default;
  using EnvironmentDone = std::function<void(ResultCode, std::shared_ptr<Environment>)>;
  virtual ResultCode CreateEnvironment(const EnvironmentOptions& options, EnvironmentDone done) = 0;
};

}  // namespace tilvesen::browser
