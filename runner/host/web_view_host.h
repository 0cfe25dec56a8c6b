// Owns the embedded browser of the main window and answers the web view
// channel: creates the browser when the app asks, configures it, keeps its
// visibility and keyboard focus in step with the window and the app's
// covering content, re-creates it after its browser process has gone, and
// applies the navigation policy to everything the browser reports.
//
// The browser fills the window by layout (it is an overlay child above the
// engine's view), so the host sets no bounds: the layout follows every size
// change, which a rectangle pushed on minimise changes would not.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browser/browser.h"
#include "engine/alive_guard.h"
#include "engine/binary_messenger.h"
#include "engine/encodable_value.h"
#include "engine/method_channel.h"
#include "host/host_window.h"
#include "host/url_rules.h"

namespace tilvesen::host {

inline constexpr char kWebViewChannel[] = "com.tessaro.tilvesen/windows_web_view";

// Longest page message forwarded to the app, in UTF-16 code units.
inline constexpr std::size_t kMaxWebMessageUnits = 0x100000;

// The host is the browser's delegate (every verdict) and its observer (every report).
class WebViewHost : private browser::WebViewDelegate, private browser::WebViewObserver {
 public:
  // Registers the channel's handler at once; the browser is created only
  // when the app sends "create".
  WebViewHost(browser::Backend& backend, HostWindow& window, engine::BinaryMessenger& messenger,
              browser::ProfileFolders profile);
  // Late completions are ignored from here on; the handler is removed
  // before the browser is closed.
  ~WebViewHost() override;
  WebViewHost(const WebViewHost&) = delete;
  WebViewHost& operator=(const WebViewHost&) = delete;

  // Has the backend start the browser's engine for the profile, ahead of "create".
  void Prepare();

  // The window was minimised (true) or is shown again (false).
  void OnParentResized(bool minimized);
  // The window became active: the focus goes into the browser unless it is
  // covered or absent. Returns whether it did.
  bool FocusWebView();

 private:
  void HandleMethodCall(const engine::MethodCall& call, const engine::MethodResult& result);
  void ApplyCreateArguments(const engine::EncodableMap& arguments);
  void CreateWebView();
  void OnEnvironmentCreated(browser::ResultCode result,
                            std::shared_ptr<browser::Environment> environment);
  void OnControllerCreated(std::shared_ptr<browser::Controller> controller);
  void ConfigureSettings();
  void Attach();
  void Detach();
  void StartNavigation();
  void OpenUrl(const std::string& url);
  void DestroyWebView();
  void ApplyBackground();
  void ApplyFindBarTexts();
  void ApplyLanguage();
  void ReportEnvironmentFailure(browser::ResultCode result);
  void SendEvent(const std::string& name, engine::EncodableMap arguments);
  UrlDisposition ClassifyMainUrl(const std::string& url) const;
  browser::RequestRules CurrentRules() const;

  void SetCovered(bool covered);
  void Activate();
  void ApplyVisibility();
  void ApplyTitleBar(bool dark);

  // WebViewDelegate: the verdicts.
  void OnNavigationStarting(browser::NavigationStartingArgs& args) override;
  void OnFrameNavigationStarting(browser::NavigationStartingArgs& args) override;
  void OnNewWindowRequested(browser::NewWindowRequestedArgs& args) override;
  void OnPermissionRequested(browser::PermissionRequestedArgs& args) override;
  void OnMoveFocusRequested(browser::MoveFocusRequestedArgs& args) override;

  // WebViewObserver: the reports.
  void OnLoadStarted(const std::string& uri) override;
  void OnLoadFinished(int32_t http_status_code) override;
  void OnLoadFailed(browser::WebErrorStatus status, int32_t http_status_code) override;
  void OnWebMessageReceived(const browser::WebMessageReceivedArgs& args) override;
  void OnProcessFailed(const browser::ProcessFailedArgs& args) override;
  void OnDownloadCompleted(const browser::DownloadCompletedArgs& args) override;
  void SendLoadFinished(bool success, browser::WebErrorStatus status, int32_t http_status_code);

  browser::Backend& backend_;
  HostWindow& window_;
  browser::ProfileFolders profile_;
  std::unique_ptr<engine::MethodChannel> channel_;
  engine::AliveGuard alive_;

  std::shared_ptr<browser::Environment> environment_;
  std::shared_ptr<browser::Controller> controller_;
  std::shared_ptr<browser::WebView> webview_;

  std::string home_url_;
  std::string user_agent_suffix_;
  std::vector<std::string> scripts_;
  HostSet main_hosts_;
  HostSet frame_hosts_;
  browser::Color background_;  // opaque white
  std::optional<browser::FindBarTexts> find_bar_texts_;
  std::string language_;  // the app's ("setLanguage"), for spell checking
  bool dev_tools_ = false;
  bool clear_cache_ = false;

  bool creating_ = false;
  bool needs_recreate_ = false;
  bool covered_ = false;
  bool minimized_ = false;
  std::string pending_url_;
};

}  // namespace tilvesen::host
