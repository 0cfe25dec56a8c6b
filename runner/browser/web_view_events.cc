/*
 * Passes browser events to the host along two paths. Ask hands changeable arguments to the single
 * delegate, whose edits are the verdict, while Tell reports to the registered observers. A
 * main-frame navigation takes both: the verdict first, then the report unless it was cancelled.
 * Both paths stop at closed_ and raise depth_ around their callbacks, so an event raised from
 * inside a callback counts one level deeper.
 */
#include "browser/web_view_events.h"

#include <algorithm>

namespace tilvesen::browser {

// Null, a duplicate or an add after closing is dropped silently. The pointers are not owned, so an
// observer has to be removed before it is destroyed, unless Close has already dropped it.
void WebViewEvents::AddObserver(WebViewObserver* observer) {
  if (observer != nullptr && !closed_ &&
      std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
    observers_.push_back(observer);
  }
}

void WebViewEvents::RemoveObserver(WebViewObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void WebViewEvents::Close() {
  // A Tell still running on the stack reads this flag before its next observer and stops there.
  closed_ = true;
  delegate_ = nullptr;
  observers_.clear();
}

template <typename Call>
void WebViewEvents::Ask(Call call) {
  // The arguments stay as the caller filled them, so their initial values become the verdict.
  if (closed_ || delegate_ == nullptr) {
    return;
  }
  ++depth_;
  call(*delegate_);
  --depth_;
}

template <typename Call>
void WebViewEvents::Tell(Call call) {
  if (closed_) {
    return;
  }
  // An observer may remove itself or others while told; each one still present is told once.
  const std::vector<WebViewObserver*> copy = observers_;
  ++depth_;
  // With A, B and C registered, if A removes B and adds D, the copy still yields A, B, C: B fails
  // the lookup, and D first hears the next event.
  for (WebViewObserver* observer : copy) {
    if (closed_) {
      break;
    }
    if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end()) {
      call(*observer);
    }
  }
  --depth_;
}

void WebViewEvents::NavigationStarting(NavigationStartingArgs& args) {
  Ask([&](WebViewDelegate& delegate) { delegate.OnNavigationStarting(args); });
  if (!args.cancel) {
    Tell([&](WebViewObserver& observer) { observer.OnLoadStarted(args.uri); });
  }
}

void WebViewEvents::FrameNavigationStarting(NavigationStartingArgs& args) {
  Ask([&](WebViewDelegate& delegate) { delegate.OnFrameNavigationStarting(args); });
}

void WebViewEvents::NewWindowRequested(NewWindowRequestedArgs& args) {
  Ask([&](WebViewDelegate& delegate) { delegate.OnNewWindowRequested(args); });
}

void WebViewEvents::PermissionRequested(PermissionRequestedArgs& args) {
  Ask([&](WebViewDelegate& delegate) { delegate.OnPermissionRequested(args); });
}

void WebViewEvents::MoveFocusRequested(MoveFocusRequestedArgs& args) {
  Ask([&](WebViewDelegate& delegate) { delegate.OnMoveFocusRequested(args); });
}

void WebViewEvents::LoadFinished(int32_t http_status_code) {
  Tell([&](WebViewObserver& observer) { observer.OnLoadFinished(http_status_code); });
}

void WebViewEvents::LoadFailed(WebErrorStatus status, int32_t http_status_code) {
  Tell([&](WebViewObserver& observer) { observer.OnLoadFailed(status, http_status_code); });
}

void WebViewEvents::WebMessageReceived(const WebMessageReceivedArgs& args) {
  Tell([&](WebViewObserver& observer) { observer.OnWebMessageReceived(args); });
}

void WebViewEvents::ProcessFailed(const ProcessFailedArgs& args) {
  Tell([&](WebViewObserver& observer) { observer.OnProcessFailed(args); });
}

void WebViewEvents::DownloadCompleted(const DownloadCompletedArgs& args) {
  Tell([&](WebViewObserver& observer) { observer.OnDownloadCompleted(args); });
}

}  // namespace tilvesen::browser
