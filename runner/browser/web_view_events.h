// The plumbing every browser shares between its engine and the host: one delegate asked for each
// verdict, observers told what happened. A closed set of events raises nothing more.
#pragma once

#include <vector>

#include "browser/browser_types.h"
#include "browser/web_view_delegate.h"
#include "browser/web_view_observer.h"

namespace tilvesen::browser {

class WebViewEvents {
 public:
  void SetDelegate(WebViewDelegate* delegate) { delegate_ = delegate; }
  bool HasDelegate() const { return delegate_ != nullptr; }
  void AddObserver(WebViewObserver* observer);
  void RemoveObserver(WebViewObserver* observer);
  std::size_t ObserverCount() const { return observers_.size(); }
  // Forgets the delegate and the observers; nothing is raised afterwards.
  void Close();
  bool closed() const { return closed_; }
  // How deep the events being raised are nested (0 outside every event).
  int depth() const { return depth_; }

  // Verdicts. Without a delegate (or once closed) navigations go ahead, new windows stay
  // unhandled, permissions stay Default (denied) and the focus moves on.
  // An allowed main-frame navigation is then reported as started.
  void NavigationStarting(NavigationStartingArgs& args);
  void FrameNavigationStarting(NavigationStartingArgs& args);
  void NewWindowRequested(NewWindowRequestedArgs& args);
  void PermissionRequested(PermissionRequestedArgs& args);
  void MoveFocusRequested(MoveFocusRequestedArgs& args);

  // Notifications.
  void LoadFinished(int32_t http_status_code);
  void LoadFailed(WebErrorStatus status, int32_t http_status_code = 0);
  void WebMessageReceived(const WebMessageReceivedArgs& args);
  void ProcessFailed(const ProcessFailedArgs& args);
  void DownloadCompleted(const DownloadCompletedArgs& args);

 private:
  template <typename Call>
  void Ask(Call call);
  template <typename Call>
  void Tell(Call call);

  WebViewDelegate* delegate_ = nullptr;
  std::vector<WebViewObserver*> observers_;
  bool closed_ = false;
  int depth_ = 0;
};

}  // namespace tilvesen::browser
