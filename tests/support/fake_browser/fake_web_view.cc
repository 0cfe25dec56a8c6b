/*
 * Writes browser commands as text into a shared call log and lets a test play the browser's side
 * by raising events. A command appends its name, and its argument if it has one, and does nothing
 * else, so order across the view and its settings can be checked. The raise methods build the
 * arguments and send them through events_ to the delegate and observers registered there. Clearing
 * the cache takes two steps: ClearDiskCache queues the callback, and CompleteClearDiskCache later
 * runs it.
 */
#include "support/fake_browser/fake_web_view.h"

#include <utility>

namespace tilvesen::browser::fake {

// The log is copied into settings first and moved into log_ second. That order comes from the
// member declarations, where settings stands before log_; the other way round, settings would
// receive an emptied pointer.
FakeWebView::FakeWebView(std::shared_ptr<CallLog> log) : settings(log), log_(std::move(log)) {}

void FakeWebView::Navigate(const std::string& uri) { log_->push_back("Navigate " + uri); }
void FakeWebView::Reload() { log_->push_back("Reload"); }
void FakeWebView::GoBack() { log_->push_back("GoBack"); }

void FakeWebView::AddScriptToExecuteOnDocumentCreated(const std::string& script) {
  log_->push_back("AddScript " + script);
}

void FakeWebView::ExecuteScript(const std::string& script) {
  log_->push_back("ExecuteScript " + script);
}

void FakeWebView::PostWebMessageAsJson(const std::string& json) {
  log_->push_back("PostWebMessageAsJson " + json);
}

ResultCode FakeWebView::ClearDiskCache(std::function<void(ResultCode)> done) {
  log_->push_back("ClearDiskCache");
  // A refused clearing is still logged, but its callback is dropped unrun and the pending count
  // stays as it was.
  if (Failed(clear_disk_cache_result)) {
    return clear_disk_cache_result;
  }
  pending_clear_.push_back(std::move(done));
  return kOk;
}

bool FakeWebView::CompleteClearDiskCache(ResultCode result) {
  if (pending_clear_.empty()) {
    return false;
  }
  // The callback leaves the queue before it runs, because it may call ClearDiskCache again and
  // grow the vector it came from.
  auto done = std::move(pending_clear_.front());
  pending_clear_.erase(pending_clear_.begin());
  done(result);
  return true;
}

void FakeWebView::SetDelegate(WebViewDelegate* delegate) {
  // Taking the delegate away with null leaves no log entry, yet still reaches events_.
  if (delegate != nullptr) {
    log_->push_back("SetDelegate");
  }
  events_.SetDelegate(delegate);
}

void FakeWebView::AddObserver(WebViewObserver* observer) {
  log_->push_back("AddObserver");
  events_.AddObserver(observer);
}

// Unlike AddObserver, removal is not logged.
void FakeWebView::RemoveObserver(WebViewObserver* observer) { events_.RemoveObserver(observer); }

NavigationStartingArgs FakeWebView::RaiseNavigationStarting(const std::string& uri) {
  NavigationStartingArgs args{uri};
  events_.NavigationStarting(args);
  return args;
}

NavigationStartingArgs FakeWebView::RaiseFrameNavigationStarting(const std::string& uri) {
  NavigationStartingArgs args{uri};
  events_.FrameNavigationStarting(args);
  return args;
}

void FakeWebView::RaiseNavigationCompleted(bool success, WebErrorStatus status,
                                           int32_t http_status) {
  if (success) {
    events_.LoadFinished(http_status);
  } else {
    events_.LoadFailed(status, http_status);
  }
}

NewWindowRequestedArgs FakeWebView::RaiseNewWindowRequested(const std::string& uri) {
  NewWindowRequestedArgs args{uri};
  events_.NewWindowRequested(args);
  return args;
}

PermissionRequestedArgs FakeWebView::RaisePermissionRequested(const std::string& uri,
                                                              PermissionKind kind) {
  PermissionRequestedArgs args{uri, kind};
  events_.PermissionRequested(args);
  return args;
}

void FakeWebView::RaiseWebMessageReceived(const std::string& source, const std::string& json) {
  events_.WebMessageReceived(WebMessageReceivedArgs{source, json});
}

void FakeWebView::RaiseProcessFailed(ProcessFailedKind kind) {
  events_.ProcessFailed(ProcessFailedArgs{kind});
}

}  // namespace tilvesen::browser::fake
