// A browser backend for the host's unit tests: it records every call in one
// log, keeps completions until a test finishes them, and lets a test raise
// any event.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browser/browser.h"

namespace tilvesen::browser::fake {

using CallLog = std::vector<std::string>;

// Boolean setters go through Record under their name without "Set", so the log shows which
// settings were applied, with what value and in what order. `log_` must not be null, since it is
// dereferenced unchecked.
class FakeSettings : public Settings {
 public:
  explicit FakeSettings(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}

  void SetIsScriptEnabled(bool value) override { Record("IsScriptEnabled", value); }
  void SetIsWebMessageEnabled(bool value) override { Record("IsWebMessageEnabled", value); }
  void SetAreDefaultScriptDialogsEnabled(bool value) override {
    Record("AreDefaultScriptDialogsEnabled", value);
  }
  void SetAreDefaultContextMenusEnabled(bool value) override {
    Record("AreDefaultContextMenusEnabled", value);
  }
  void SetIsZoomControlEnabled(bool value) override { Record("IsZoomControlEnabled", value); }
  void SetIsStatusBarEnabled(bool value) override { Record("IsStatusBarEnabled", value); }
  void SetIsBuiltInErrorPageEnabled(bool value) override {
    Record("IsBuiltInErrorPageEnabled", value);
  }
  void SetAreHostObjectsAllowed(bool value) override { Record("AreHostObjectsAllowed", value); }
  void SetAreDevToolsEnabled(bool value) override { Record("AreDevToolsEnabled", value); }
  // Reading is not logged, so a test of the log sees only the changes.
  std::string UserAgent() const override { return user_agent; }
  void SetUserAgent(const std::string& value) override;
  void SetAreBrowserAcceleratorKeysEnabled(bool value) override {
    Record("AreBrowserAcceleratorKeysEnabled", value);
  }
  void SetIsPasswordAutosaveEnabled(bool value) override {
    Record("IsPasswordAutosaveEnabled", value);
  }
  void SetIsGeneralAutofillEnabled(bool value) override {
    Record("IsGeneralAutofillEnabled", value);
  }
  void SetIsReputationCheckingRequired(bool value) override {
    Record("IsReputationCheckingRequired", value);
  }

  // Public so that a test can choose what the host reads before it sets its own. An empty string
  // stands for a user agent that cannot be read, as Settings defines it.
  std::string user_agent = "Mozilla/5.0 (X11; Linux x86_64) Fake/1.0";

 private:
  void Record(const char* name, bool value);
  std::shared_ptr<CallLog> log_;
};

// Commands are logged and not carried out, so page state such as `source` and `can_go_back`
// changes only when a test writes it. Handlers are kept in one list per event and run only from
// the Raise methods, inside the test's own call.
class FakeWebView : public WebView {
 public:
  explicit FakeWebView(std::shared_ptr<CallLog> log);

  // Points into this object, so it is valid only while the web view lives. Clearing `has_settings`
  // yields the null the interface allows.
  Settings* GetSettings() override { return has_settings ? &settings : nullptr; }
  void Navigate(const std::string& uri) override;
  void Reload() override;
  void GoBack() override;
  bool CanGoBack() const override { return can_go_back; }
  std::string Source() const override { return source; }
  void AddScriptToExecuteOnDocumentCreated(const std::string& script) override;
  void ExecuteScript(const std::string& script) override;
  void PostWebMessageAsJson(const std::string& json) override;
  ResultCode ClearDiskCache(std::function<void(ResultCode)> done) override;

  void AddNavigationStartingHandler(Handler<NavigationStartingArgs> handler) override;
  void AddFrameNavigationStartingHandler(Handler<NavigationStartingArgs> handler) override;
  void AddNavigationCompletedHandler(Handler<NavigationCompletedArgs> handler) override;
  void AddNewWindowRequestedHandler(Handler<NewWindowRequestedArgs> handler) override;
  void AddPermissionRequestedHandler(Handler<PermissionRequestedArgs> handler) override;
  void AddWebMessageReceivedHandler(Handler<WebMessageReceivedArgs> handler) override;
  void AddProcessFailedHandler(Handler<ProcessFailedArgs> handler) override;

  // Raising events: each returns the arguments as the handlers left them.
  NavigationStartingArgs RaiseNavigationStarting(const std::string& uri);
  // Uses its own list: handlers for top document navigations do not hear of frame navigations.
  NavigationStartingArgs RaiseFrameNavigationStarting(const std::string& uri);
  NavigationCompletedArgs RaiseNavigationCompleted(bool success, WebErrorStatus status,
                                                   int32_t http_status);
  NewWindowRequestedArgs RaiseNewWindowRequested(const std::string& uri);
  PermissionRequestedArgs RaisePermissionRequested(const std::string& uri, PermissionKind kind);
  // Returns nothing because a handler has no field to answer in, and the same holds for a process
  // failure.
  void RaiseWebMessageReceived(const std::string& source, const std::string& json);
  void RaiseProcessFailed(ProcessFailedKind kind);

  // Finishes the oldest pending cache clearing; false when there is none.
  bool CompleteClearDiskCache(ResultCode result);
  // Lets a test check that a clearing was started and is still open; it falls by one before the
  // completion runs.
  std::size_t PendingClearDiskCache() const { return pending_clear_.size(); }
  std::size_t HandlerCount() const;

  // Must stay declared above `log_`, because the constructor copies the log pointer into it before
  // moving that pointer away.
  FakeSettings settings;
  bool has_settings = true;
  bool can_go_back = false;
  std::string source;
  // Read at each call. A failure here means the clearing never started; a clearing that starts and
  // fails later is tested by passing a failing code to CompleteClearDiskCache.
  ResultCode clear_disk_cache_result = kOk;  // returned by ClearDiskCache

 private:
  std::shared_ptr<CallLog> log_;
  // Oldest first: new completions go to the back and are finished from the front.
  std::vector<std::function<void(ResultCode)>> pending_clear_;
  std::vector<Handler<NavigationStartingArgs>> navigation_starting_;
  std::vector<Handler<NavigationStartingArgs>> frame_navigation_starting_;
  std::vector<Handler<NavigationCompletedArgs>> navigation_completed_;
  std::vector<Handler<NewWindowRequestedArgs>> new_window_requested_;
  std::vector<Handler<PermissionRequestedArgs>> permission_requested_;
  std::vector<Handler<WebMessageReceivedArgs>> web_message_received_;
  std::vector<Handler<ProcessFailedArgs>> process_failed_;
};

// Keeps the last value of each property for checks of the final state, while the shared log keeps
// the order of the calls. The web view may be null, which models a browser that offers none.
class FakeController : public Controller {
 public:
  FakeController(std::shared_ptr<CallLog> log, std::shared_ptr<FakeWebView> web_view);

  // Shares ownership, so a web view the host holds on to outlives the controller.
  std::shared_ptr<WebView> GetWebView() override { return web_view_; }
  void SetIsVisible(bool visible) override;
  void SetBounds(const Rect& bounds) override;
  void MoveFocus(MoveFocusReason reason) override;
  void SetDefaultBackgroundColor(Color color) override;
  void Close() override;
  void AddMoveFocusRequestedHandler(Handler<MoveFocusRequestedArgs> handler) override;

  MoveFocusRequestedArgs RaiseMoveFocusRequested(MoveFocusReason reason);
  // The same object in its concrete type, for raising events and setting page state. The pointer
  // is not owning, and it is null when the controller was made without a web view.
  FakeWebView* web_view() const { return web_view_.get(); }

  // Empty until the first call, so a test can tell "never set" from "set to false"; `bounds` and
  // `background` work the same way.
  std::optional<bool> visible;
  std::optional<Rect> bounds;
  std::optional<Color> background;
  // Every request in order, not just the last, so repeated moves can be counted.
  std::vector<MoveFocusReason> focus_moves;
  bool closed = false;

 private:
  std::shared_ptr<CallLog> log_;
  std::shared_ptr<FakeWebView> web_view_;
  std::vector<Handler<MoveFocusRequestedArgs>> move_focus_requested_;
};

// Holds controller requests open until a test finishes them, which lets it check what the host
// does in between, such as calls made before the browser exists.
class FakeEnvironment : public Environment {
 public:
  explicit FakeEnvironment(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}

  ResultCode CreateController(ControllerDone done) override;

  // Finishes the oldest pending controller creation. With `with_web_view`
  // false the controller offers no web view. Returns the new controller
  // (null when `result` fails or `with_controller` is false).
  std::shared_ptr<FakeController> CompleteController(ResultCode result,
                                                     bool with_controller = true,
                                                     bool with_web_view = true);
  // Counts requests accepted and not yet finished; one that failed at once was never added.
  std::size_t PendingControllers() const { return pending_.size(); }

  // Affects later calls only: requests already queued keep waiting and end with the result given
  // to CompleteController.
  ResultCode create_controller_result = kOk;  // returned by CreateController

 private:
  std::shared_ptr<CallLog> log_;
  std::vector<ControllerDone> pending_;
};

// The starting point of a test: it creates the log that the environments, controllers and web
// views made from it write to. A test usually calls the host, finishes the environment, finishes
// the controller on the returned environment, and then works with that controller's web view.
class FakeBackend : public Backend {
 public:
  FakeBackend() : log_(std::make_shared<CallLog>()) {}

  ResultCode CreateEnvironment(const EnvironmentOptions& options, EnvironmentDone done) override;

  // Finishes the oldest pending environment creation; returns the
  // environment handed out (null when `result` fails or `with_environment`
  // is false).
  std::shared_ptr<FakeEnvironment> CompleteEnvironment(ResultCode result,
                                                       bool with_environment = true);
  // Zero after a failed CreateEnvironment, if no earlier request is waiting.
  std::size_t PendingEnvironments() const { return pending_.size(); }

  // A reference to the live log, so later calls show up in it; copy it to compare two moments.
  const CallLog& log() const { return *log_; }
  // Empties the vector in place instead of replacing it, since the other fakes hold the same
  // pointer and must go on writing where log() reads.
  void ClearLog() { log_->clear(); }

  ResultCode create_environment_result = kOk;  // returned by CreateEnvironment
  std::vector<ProfileFolders> folders;         // one entry per CreateEnvironment call
  // The same index in `folders` and `rules` belongs to the same call. An entry without a value
  // means the environment was requested without rules, which differs from rules with empty host
  // lists.
  std::vector<std::optional<RequestRules>> rules;  // likewise

 private:
  std::shared_ptr<CallLog> log_;
  // Completions still here when the backend is destroyed are dropped without being called.
  std::vector<EnvironmentDone> pending_;
};

}  // namespace tilvesen::browser::fake
