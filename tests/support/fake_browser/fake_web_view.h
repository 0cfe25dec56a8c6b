// A web view that records every command and raises any event through the browsers' shared
// plumbing (browser/web_view_events.h), as the real one does.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser/web_view.h"
#include "browser/web_view_events.h"
#include "support/fake_browser/call_log.h"
#include "support/fake_browser/fake_settings.h"

namespace tilvesen::browser::fake {

class FakeWebView : public WebView {
 public:
  explicit FakeWebView(std::shared_ptr<CallLog> log);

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
  void SetDelegate(WebViewDelegate* delegate) override;
  void AddObserver(WebViewObserver* observer) override;
  void RemoveObserver(WebViewObserver* observer) override;

  // Raising events: each returns the arguments as the delegate left them.
  NavigationStartingArgs RaiseNavigationStarting(const std::string& uri);
  NavigationStartingArgs RaiseFrameNavigationStarting(const std::string& uri);
  // A success reports the HTTP status, a failure the error status and an unshown answer's status.
  void RaiseNavigationCompleted(bool success, WebErrorStatus status, int32_t http_status);
  NewWindowRequestedArgs RaiseNewWindowRequested(const std::string& uri);
  PermissionRequestedArgs RaisePermissionRequested(const std::string& uri, PermissionKind kind);
  void RaiseWebMessageReceived(const std::string& source, const std::string& json);
  void RaiseProcessFailed(ProcessFailedKind kind);

  // Finishes the oldest pending cache clearing; false when there is none.
  bool CompleteClearDiskCache(ResultCode result);
  std::size_t PendingClearDiskCache() const { return pending_clear_.size(); }
  WebViewEvents& events() { return events_; }

  FakeSettings settings;
  bool has_settings = true;
  bool can_go_back = false;
  std::string source;
  ResultCode clear_disk_cache_result = kOk;  // returned by ClearDiskCache

 private:
  std::shared_ptr<CallLog> log_;
  std::vector<std::function<void(ResultCode)>> pending_clear_;
  WebViewEvents events_;
};

}  // namespace tilvesen::browser::fake
