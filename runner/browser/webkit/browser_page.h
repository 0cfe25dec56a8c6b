// The web view over a WebKitWebView: the engine's policy decisions, load signals, the message
// bridge and process signals turned into verdicts asked of the delegate and reports to the
// observers (web_view_events.h).
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "browser/webkit/browser_context.h"
#include "browser/webkit/deferred_commands.h"
#include "browser/webkit/main_frame_load.h"
#include "browser/webkit/page_settings.h"
#include "browser/webkit/request_refusal.h"
#include "browser/webkit/responsiveness_watch.h"
#include "browser/web_view.h"
#include "browser/web_view_events.h"
#include "engine/gobject_ptr.h"

namespace tilvesen::browser {

class BrowserPage final : public WebView {
 public:
  // On the context's prepared view if it has one.
  explicit BrowserPage(std::shared_ptr<BrowserContext> context);
  ~BrowserPage() override;
  BrowserPage(const BrowserPage&) = delete;
  BrowserPage& operator=(const BrowserPage&) = delete;

  Settings* GetSettings() override { return &settings_; }
  void Navigate(const std::string& uri) override;
  void Reload() override;
  void GoBack() override;
  bool CanGoBack() const override;
  std::string Source() const override;
  void AddScriptToExecuteOnDocumentCreated(const std::string& script) override;
  void ExecuteScript(const std::string& script) override;
  void PostWebMessageAsJson(const std::string& json) override;
  ResultCode ClearDiskCache(std::function<void(ResultCode)> done) override;
  void SetDelegate(WebViewDelegate* delegate) override { events_.SetDelegate(delegate); }
  void AddObserver(WebViewObserver* observer) override { events_.AddObserver(observer); }
  void RemoveObserver(WebViewObserver* observer) override { events_.RemoveObserver(observer); }

  void ReloadBypassingCache();
  void GoForward();
  const PageSettings& page_settings() const { return settings_; }

  // Stops every signal; the page raises no event afterwards.
  void Shutdown();
  // Focuses the first or last element of the page in tab order.
  void FocusEdge(MoveFocusReason reason);
  // Raises an event; commands its handlers issue run after it.
  template <typename Event>
  void Raise(Event event) {
    event();
    commands_.Schedule();
  }
  WebViewEvents& events() { return events_; }

  WebKitWebView* widget() const { return view_.get(); }
  WebKitWebsiteDataManager* website_data_manager() const { return manager_.get(); }

 private:
  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType,
                                 gpointer self);
  static GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction*, gpointer self);
  static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent, gpointer self);
  static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, char*, GError*, gpointer self);
  static void OnResourceLoadStarted(WebKitWebView*, WebKitWebResource*, WebKitURIRequest*,
                                    gpointer self);
  static gboolean OnLoadFailedWithTlsErrors(WebKitWebView*, char*, GTlsCertificate*,
                                            GTlsCertificateFlags, gpointer self);
  static gboolean OnPermissionRequest(WebKitWebView*, WebKitPermissionRequest*, gpointer self);
  static void OnScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer self);
  static void OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                     gpointer self);
  static void OnResponsiveChanged(GObject*, GParamSpec*, gpointer self);
  static void OnMappedChanged(GtkWidget*, gpointer self);
  static gboolean OnPrint(WebKitWebView*, WebKitPrintOperation*, gpointer self);
  static void OnPrintGone(gpointer self, GObject* operation);
  static gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog*, gpointer self);
  static gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                                gpointer self);
  static void OnTitleChanged(GObject*, GParamSpec*, gpointer self);

  gboolean DecideNavigation(WebKitNavigationPolicyDecision* decision);
  gboolean DecideNewWindow(WebKitNavigationPolicyDecision* decision);
  void AskNewWindow(WebKitNavigationAction* action);
  gboolean DecideResponse(WebKitResponsePolicyDecision* decision);
  bool AskMain(const std::string& uri);
  bool AskFrame(const std::string& uri);
  void AskMainStep(const std::string& uri);
  void OnRequestRefused(const request_refusal::Refused& refused);
  void FinishMain();
  void RunCommand(std::function<void()> command);
  void Probe(std::function<void()> answered);
  void UpdateWatch();
  void SetHung(bool hung);
  bool WaitingForUser() const;
  void EndHungProcess();

  BrowserPage(std::shared_ptr<BrowserContext> context, BrowserContext::View made);

  std::shared_ptr<BrowserContext> context_;
  engine::GObjectPtr<WebKitWebsiteDataManager> manager_;
  engine::GObjectPtr<WebKitUserContentManager> content_;
  engine::GObjectPtr<WebKitWebView> view_;
  PageSettings settings_;
  WebViewEvents events_;
  DeferredCommands commands_;
  bool shut_down_ = false;

  MainFrameLoad load_;
  bool navigate_asked_ = false;  // Navigate asked about the load about to start

  ResponsivenessWatch watch_;
  bool document_shown_ = false;  // a document committed in the current web process
  // Reported unresponsive (by the engine or the watch) and not heard from since.
  bool hung_ = false;
  // The page ended its hung web process itself: that ending is no failure to report.
  bool ending_hung_process_ = false;
  // The page's own print request, from its dialog until it is done (watched, not owned).
  WebKitPrintOperation* page_print_ = nullptr;
};

}  // namespace tilvesen::browser
