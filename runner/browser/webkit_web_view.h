// The web view over a WebKitWebView: policy decisions, load signals, the
// message bridge and process signals turned into the browser layer's events.
#pragma once

#include <webkit/webkit.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browser/browser.h"
#include "browser/browser_context.h"
#include "engine/gobject_ptr.h"

namespace tilvesen::browser {

using engine::GObjectPtr;
using engine::RefObject;

// Declared ahead because the settings class below holds a reference to the page, while the page
// holds its settings by value and so needs that class complete first.
class WebKitPage;

// Keeps nothing but the page it belongs to; the page names it a friend so that a setter can reach
// the page's private view and flags.
class WebKitPageSettings final : public Settings {
 public:
  explicit WebKitPageSettings(WebKitPage& page) : page_(page) {}

  void SetIsScriptEnabled(bool value) override;
  void SetIsWebMessageEnabled(bool value) override;
  void SetAreDefaultScriptDialogsEnabled(bool value) override;
  void SetAreDefaultContextMenusEnabled(bool value) override;
  void SetIsZoomControlEnabled(bool value) override;
  void SetIsStatusBarEnabled(bool value) override;
  void SetIsBuiltInErrorPageEnabled(bool value) override;
  void SetAreHostObjectsAllowed(bool value) override;
  void SetAreDevToolsEnabled(bool value) override;
  std::string UserAgent() const override;
  void SetUserAgent(const std::string& value) override;
  void SetAreBrowserAcceleratorKeysEnabled(bool value) override;
  void SetIsPasswordAutosaveEnabled(bool value) override;
  void SetIsGeneralAutofillEnabled(bool value) override;
  void SetIsReputationCheckingRequired(bool value) override;

 private:
  // Must not outlive the page. As settings_ is a member of that page, the two end together.
  WebKitPage& page_;
};

class WebKitPage final : public WebView {
 public:
  explicit WebKitPage(std::shared_ptr<BrowserContext> context);
  ~WebKitPage() override;
  // Signal handlers get the page back as a raw pointer and settings_ refers to it, so the object
  // has to stay at one address. Deleting the copy operations also suppresses the implicit moves.
  WebKitPage(const WebKitPage&) = delete;
  WebKitPage& operator=(const WebKitPage&) = delete;

  // Points into the page itself, so it is never null here and is valid only as long as the page.
  // The caller must not delete it.
  Settings* GetSettings() override { return &settings_; }
  void Navigate(const std::string& uri) override;
  void Reload() override;
  void GoBack() override;
  bool CanGoBack() const override;
  std::string Source() const override;
  void AddScriptToExecuteOnDocumentCreated(const std::string& script) override;
  void ExecuteScript(const std::string& script) override;
  void PostWebMessageAsJson(const std::string& json) override;
  // There are two results: the returned code for starting the job and the one passed to `done` for
  // its outcome. The host's StartNavigation opens its URL at once when the start fails and
  // otherwise waits for `done`.
  ResultCode ClearDiskCache(std::function<void(ResultCode)> done) override;

  void AddNavigationStartingHandler(Handler<NavigationStartingArgs> handler) override;
  void AddFrameNavigationStartingHandler(Handler<NavigationStartingArgs> handler) override;
  void AddNavigationCompletedHandler(Handler<NavigationCompletedArgs> handler) override;
  void AddNewWindowRequestedHandler(Handler<NewWindowRequestedArgs> handler) override;
  void AddPermissionRequestedHandler(Handler<PermissionRequestedArgs> handler) override;
  void AddWebMessageReceivedHandler(Handler<WebMessageReceivedArgs> handler) override;
  void AddProcessFailedHandler(Handler<ProcessFailedArgs> handler) override;

  // Stops every signal; the page raises no event afterwards.
  void Shutdown();
  // Focuses the first or last element of the page in tab order.
  void FocusEdge(MoveFocusReason reason);

  // Borrowed pointers: the page keeps the reference, and a caller that needs the object for longer
  // must take its own.
  WebKitWebView* widget() const { return view_.get(); }
  WebKitNetworkSession* network_session() const { return session_.get(); }

 private:
  friend class WebKitPageSettings;

  // GObject signals call plain C functions, so the handlers are static and get the page through
  // the trailing gpointer. For those returning gboolean, TRUE means the signal is handled, and the
  // default handling is skipped.
  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType,
                                 gpointer self);
  static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent, gpointer self);
  static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, char*, GError*, gpointer self);
  static void OnResourceLoadStarted(WebKitWebView*, WebKitWebResource*, WebKitURIRequest*,
                                    gpointer self);
  static gboolean OnLoadFailedWithTlsErrors(WebKitWebView*, char*, GTlsCertificate*,
                                            GTlsCertificateFlags, gpointer self);
  static gboolean OnPermissionRequest(WebKitWebView*, WebKitPermissionRequest*, gpointer self);
  static void OnScriptMessage(WebKitUserContentManager*, JSCValue*, gpointer self);
  static void OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                     gpointer self);
  // A property notification passes only the GParamSpec, not the new value, which has to be read
  // from the view.
  static void OnResponsiveChanged(GObject*, GParamSpec*, gpointer self);
  static gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog*, gpointer self);
  static gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu*, WebKitHitTestResult*,
                                gpointer self);
  // Has the shape of a GLib source function: the returned value decides whether the source stays
  // installed or is removed.
  static gboolean Flush(gpointer self);

  // Navigation and new-window decisions share one WebKit class, so a flag tells them apart; a
  // response decision has a class of its own.
  gboolean DecideNavigation(WebKitNavigationPolicyDecision* decision, bool new_window);
  gboolean DecideResponse(WebKitResponsePolicyDecision* decision);
  bool AskMain(const std::string& uri);
  void AskMainStep(const std::string& uri);
  void OnRequestRefused(const request_refusal::Refused& refused);
  void FinishMain();

  // The arguments are passed by non-const reference, so one object can carry a handler's answer
  // back to the caller.
  template <typename Args>
  void Raise(const std::vector<Handler<Args>>& handlers, Args& args);
  // Commands issued while a handler runs take effect once the engine has its
  // answer; everything else runs at once.
  void RunOrDefer(std::function<void()> op);
  void ScheduleFlush();

  std::shared_ptr<BrowserContext> context_;
  // Members are destroyed in reverse order: the view's reference goes first, then the content
  // manager's, the session's and last the shared context. Keep this order when adding members.
  GObjectPtr<WebKitNetworkSession> session_;
  GObjectPtr<WebKitUserContentManager> content_;
  GObjectPtr<WebKitWebView> view_;
  WebKitPageSettings settings_;
  bool shut_down_ = false;

  // These four start out enabled and hold until the settings change them; the host, for one, turns
  // the built-in error page off in ConfigureSettings.
  bool web_message_enabled_ = true;
  bool script_dialogs_enabled_ = true;
  bool context_menus_enabled_ = true;
  bool error_page_enabled_ = true;

  // A count and not a flag, because a handler can cause another event before it returns.
  int dispatching_ = 0;
  // A queue, so that commands can run in the order they were issued.
  std::deque<std::function<void()>> deferred_;
  // GLib source ids are greater than zero, so 0 can mean that none is scheduled.
  guint flush_source_ = 0;

  std::string asked_main_uri_;  // the main-frame step last asked about
  bool navigate_asked_ = false;   // Navigate asked about the load about to start
  bool first_step_asked_ = false;
  bool main_in_progress_ = false;
  bool main_cancelled_ = false;
  bool main_refused_ = false;
  bool main_failed_ = false;
  WebErrorStatus main_error_ = WebErrorStatus::Unknown;
  std::string failed_uri_;  // the main document that failed, until the next load starts
  // Empty means no TLS error, which a plain status could not tell apart from
  // WebErrorStatus::Unknown.
  std::optional<WebErrorStatus> tls_error_;
  bool unresponsive_reported_ = false;

  // The class offers no way to remove a handler, so whatever a handler captures must stay valid
  // until Shutdown or the end of the page.
  std::vector<Handler<NavigationStartingArgs>> navigation_starting_;
  // Takes the same argument type as the list above; only the list tells a frame's navigation from
  // the main one's.
  std::vector<Handler<NavigationStartingArgs>> frame_navigation_starting_;
  std::vector<Handler<NavigationCompletedArgs>> navigation_completed_;
  std::vector<Handler<NewWindowRequestedArgs>> new_window_requested_;
  std::vector<Handler<PermissionRequestedArgs>> permission_requested_;
  std::vector<Handler<WebMessageReceivedArgs>> web_message_received_;
  std::vector<Handler<ProcessFailedArgs>> process_failed_;
};

}  // namespace tilvesen::browser
