#include "browser/webkit/browser_page.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "browser/webkit/context_menu_filter.h"
#include "browser/webkit/link_preconnect.h"
#include "browser/webkit/page_message_shim.h"
#include "browser/webkit/permission_kinds.h"
#include "browser/webkit/view_accessible.h"
#include "browser/webkit/web_error_mapping.h"

namespace tilvesen::browser {
namespace {

using engine::RefObject;

std::string Text(const char* text) { return text != nullptr ? text : ""; }

std::string RequestUri(WebKitURIRequest* request) {
  return request != nullptr ? Text(webkit_uri_request_get_uri(request)) : "";
}

// Set by the engine on redirected navigation requests; the page cannot write it.
std::string FetchDestination(WebKitURIRequest* request) {
  SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
  return headers != nullptr ? Text(soup_message_headers_get_one(headers, "Sec-Fetch-Dest")) : "";
}

bool IsFrameDestination(const std::string& destination) {
  return destination == "iframe" || destination == "frame" || destination == "object" ||
         destination == "embed";
}

// A document the engine shows without a request: the request guard never sees it, and it
// commits before the load names its address. about:srcdoc is for frames only.
bool IsAboutDocument(const std::string& uri) {
  return g_ascii_strncasecmp(uri.c_str(), "about:", 6) == 0 && uri != "about:srcdoc";
}

// A successful top document marked as an attachment, or of a type the engine cannot show.
bool IsDownload(WebKitResponsePolicyDecision* decision) {
  WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
  const guint status = webkit_uri_response_get_status_code(response);
  // data: and blob: have no status.
  if (status != 0 && (status < 200 || status >= 300)) {
    return false;
  }
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  const char* disposition =
      headers != nullptr ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
  if (disposition != nullptr) {
    while (*disposition == ' ' || *disposition == '\t') {
      ++disposition;
    }
    if (g_ascii_strncasecmp(disposition, "attachment", 10) == 0 &&
        (disposition[10] == '\0' || disposition[10] == ';' || disposition[10] == ' ')) {
      return true;
    }
  }
  return webkit_response_policy_decision_is_mime_type_supported(decision) == FALSE;
}

// What a screen reader calls the view: the page's title, the app's name until there is one.
constexpr char kUntitledName[] = "Tilvesen";

void NameView(WebKitWebView* view) {
  const char* title = webkit_web_view_get_title(view);
  atk_object_set_name(gtk_widget_get_accessible(GTK_WIDGET(view)),
                      title != nullptr && *title != '\0' ? title : kUntitledName);
}

}  // namespace

BrowserPage::BrowserPage(std::shared_ptr<BrowserContext> context)
    : BrowserPage(context, context->TakeView()) {}

BrowserPage::BrowserPage(std::shared_ptr<BrowserContext> context, BrowserContext::View made)
    : context_(std::move(context)),
      manager_(RefObject(context_->website_data_manager())),
      content_(std::move(made.content)),
      view_(std::move(made.view)),
      settings_(view_.get(), manager_.get()),
      watch_([this](std::function<void()> answered) { Probe(std::move(answered)); },
             [this](bool responsive) { SetHung(!responsive); },
             [this] { return WaitingForUser(); }) {
  // One content manager per view, so the bridge's handler serves this view only.
  const std::string message_signal =
      std::string("script-message-received::") + page_message_shim::kHandler;
  g_signal_connect(content_.get(), message_signal.c_str(), G_CALLBACK(OnScriptMessage), this);
  page_message_shim::Install(content_.get());

  WebKitWebView* view = view_.get();
  NameView(view);
  g_signal_connect(view, "notify::title", G_CALLBACK(OnTitleChanged), this);
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_media_stream(settings, TRUE);
  TurnOffLinkPreconnect(settings);
  context_->Listen(view, [this](const request_refusal::Refused& refused) {
    if (!shut_down_) {
      OnRequestRefused(refused);
    }
  });
  context_->downloads().Listen(view, [this](const DownloadCompletedArgs& completed) {
    if (!shut_down_) {
      Raise([&] { events_.DownloadCompleted(completed); });
    }
  });

  g_signal_connect(view, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
  g_signal_connect(view, "create", G_CALLBACK(OnCreate), this);
  g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), this);
  g_signal_connect(view, "load-failed", G_CALLBACK(OnLoadFailed), this);
  g_signal_connect(view, "resource-load-started", G_CALLBACK(OnResourceLoadStarted), this);
  g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(OnLoadFailedWithTlsErrors),
                   this);
  g_signal_connect(view, "permission-request", G_CALLBACK(OnPermissionRequest), this);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(OnWebProcessTerminated), this);
  g_signal_connect(view, "notify::is-web-process-responsive", G_CALLBACK(OnResponsiveChanged),
                   this);
  g_signal_connect(view, "map", G_CALLBACK(OnMappedChanged), this);
  g_signal_connect(view, "unmap", G_CALLBACK(OnMappedChanged), this);
  g_signal_connect(view, "print", G_CALLBACK(OnPrint), this);
  g_signal_connect(view, "script-dialog", G_CALLBACK(OnScriptDialog), this);
  g_signal_connect(view, "context-menu", G_CALLBACK(OnContextMenu), this);
}

BrowserPage::~BrowserPage() { Shutdown(); }

void BrowserPage::Shutdown() {
  if (shut_down_) {
    return;
  }
  shut_down_ = true;
  watch_.SetWatching(false);
  if (page_print_ != nullptr) {
    g_object_weak_unref(G_OBJECT(std::exchange(page_print_, nullptr)), OnPrintGone, this);
  }
  commands_.Clear();
  events_.Close();
  g_signal_handlers_disconnect_by_data(view_.get(), this);
  g_signal_handlers_disconnect_by_data(content_.get(), this);
  context_->StopListening(view_.get());
  context_->downloads().StopListening(view_.get());
  webkit_web_view_stop_loading(view_.get());
}

void BrowserPage::RunCommand(std::function<void()> command) {
  if (!shut_down_) {
    commands_.Run(std::move(command), events_.depth() > 0);
  }
}

// Works around the engine connecting to an address it is handed before it asks for a decision
// (observed on 2.50 with a connection-logging server): the address is judged first and a refused
// one never handed over. Can go when a refused decision leaves the network untouched.
void BrowserPage::Navigate(const std::string& uri) {
  RunCommand([this, uri] {
    if (load_.in_progress) {
      // The load it replaces ends first, as cancelled; the engine's own report of it comes later.
      load_.in_progress = false;
      Raise([this] { events_.LoadFailed(WebErrorStatus::OperationCanceled); });
    }
    NavigationStartingArgs args{uri};
    if (IsAboutDocument(uri)) {
      args.cancel = true;  // the decision would refuse it (DecideNavigation)
    } else {
      Raise([&] { events_.NavigationStarting(args); });
    }
    if (args.cancel) {
      commands_.RunFirst(
          [this] { Raise([this] { events_.LoadFailed(WebErrorStatus::OperationCanceled); }); });
      commands_.Schedule();
      return;
    }
    EndHungProcess();
    navigate_asked_ = true;
    webkit_web_view_load_uri(view_.get(), uri.c_str());
  });
}

void BrowserPage::Reload() {
  RunCommand([this] {
    EndHungProcess();
    webkit_web_view_reload(view_.get());
  });
}

void BrowserPage::ReloadBypassingCache() {
  RunCommand([this] {
    EndHungProcess();
    webkit_web_view_reload_bypass_cache(view_.get());
  });
}

void BrowserPage::GoForward() {
  RunCommand([this] {
    EndHungProcess();
    webkit_web_view_go_forward(view_.get());
  });
}

void BrowserPage::GoBack() {
  RunCommand([this] {
    EndHungProcess();
    webkit_web_view_go_back(view_.get());
  });
}

// A hung web process never starts the next load (observed on 2.50: no request goes out, and the
// engine shows the hung page again). It is ended first; the load then starts a new one.
void BrowserPage::EndHungProcess() {
  if (!hung_) {
    return;
  }
  ending_hung_process_ = true;
  webkit_web_view_terminate_web_process(view_.get());
}

bool BrowserPage::CanGoBack() const { return webkit_web_view_can_go_back(view_.get()) != FALSE; }

// After a failed main-frame load WebKit shows the previous address again; the document that failed
// is the one the host must report, so that the app can name it and retry it.
std::string BrowserPage::Source() const {
  return load_.failed_uri.empty() ? Text(webkit_web_view_get_uri(view_.get())) : load_.failed_uri;
}

void BrowserPage::AddScriptToExecuteOnDocumentCreated(const std::string& script) {
  page_message_shim::AddPageWorldScript(content_.get(), script.c_str());
}

void BrowserPage::ExecuteScript(const std::string& script) {
  if (script.empty() || shut_down_) {
    return;
  }
  webkit_web_view_evaluate_javascript(view_.get(), script.c_str(),
                                      static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

void BrowserPage::PostWebMessageAsJson(const std::string& json) {
  if (settings_.web_message_enabled() && !shut_down_) {
    page_message_shim::Deliver(view_.get(), json);
  }
}

void BrowserPage::FocusEdge(MoveFocusReason reason) {
  if (!shut_down_) {
    page_message_shim::FocusEdge(view_.get(), reason);
  }
}

ResultCode BrowserPage::ClearDiskCache(std::function<void(ResultCode)> done) {
  return context_->ClearDiskCache(std::move(done));
}

gboolean BrowserPage::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer data) {
  auto* self = static_cast<BrowserPage*>(data);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
      return self->DecideNavigation(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      return self->DecideNewWindow(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
      return self->DecideResponse(WEBKIT_RESPONSE_POLICY_DECISION(decision));
  }
  return FALSE;
}

// The engine asks for a new window in one of two ways (observed on 2.50): a link or form with a
// target that names no frame comes here first, and only if this decision lets it through does it
// reach "create"; window.open goes to "create" alone. Refused here, each request is asked once.
gboolean BrowserPage::DecideNewWindow(WebKitNavigationPolicyDecision* decision) {
  AskNewWindow(webkit_navigation_policy_decision_get_navigation_action(decision));
  webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
  return TRUE;
}

GtkWidget* BrowserPage::OnCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  static_cast<BrowserPage*>(data)->AskNewWindow(action);
  return nullptr;  // no view: the engine opens nothing
}

// No second window is ever opened; the delegate decides what happens instead.
void BrowserPage::AskNewWindow(WebKitNavigationAction* action) {
  NewWindowRequestedArgs args{RequestUri(webkit_navigation_action_get_request(action))};
  Raise([&] { events_.NewWindowRequested(args); });
}

// The decision names no frame. A redirect step names its own (the engine's fetch destination)
// and is judged here, before the redirected request; every other navigation is judged by the
// request guard before its request, and asked about once the engine names its frame: the main
// resource starting, a refusal, or a frame's response.
//
// An about: document is refused here and nobody is asked: the top document never is one. Works
// around the decision naming no frame (observed on 2.50: `location = 'about:blank'` made no
// request and replaced the page before its commit named it), so a frame's navigation to one is
// refused too: the frame keeps its document, and a new frame has that empty document from the
// start. Can go when the decision names its frame.
gboolean BrowserPage::DecideNavigation(WebKitNavigationPolicyDecision* decision) {
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(decision);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const std::string uri = RequestUri(request);
  if (IsAboutDocument(uri)) {
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
    return TRUE;
  }
  if (!webkit_navigation_action_is_redirect(action)) {
    return FALSE;
  }
  const std::string destination = FetchDestination(request);
  bool allowed = true;
  if (destination == "document") {
    allowed = AskMain(uri);
  } else if (IsFrameDestination(destination)) {
    allowed = AskFrame(uri);
  }
  if (allowed) {
    return FALSE;
  }
  // The load then fails as interrupted by policy.
  webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
  return TRUE;
}

gboolean BrowserPage::DecideResponse(WebKitResponsePolicyDecision* decision) {
  auto* policy = WEBKIT_POLICY_DECISION(decision);
  if (webkit_response_policy_decision_is_main_frame_main_resource(decision)) {
    if (load_.cancelled) {
      webkit_policy_decision_ignore(policy);
    } else if (IsDownload(decision)) {
      // Saved by the context's DownloadSaver; the page stays.
      webkit_policy_decision_download(policy);
    } else if (webkit_response_policy_decision_is_mime_type_supported(decision)) {
      webkit_policy_decision_use(policy);
    } else {
      // An error answer that cannot be shown: the load ends by policy, and its status says why.
      WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
      load_.unshown_status = static_cast<int32_t>(webkit_uri_response_get_status_code(response));
      webkit_policy_decision_ignore(policy);
    }
    return TRUE;
  }
  // A frame's document that needed no request (data:) or that the guard let through.
  if (AskFrame(RequestUri(webkit_response_policy_decision_get_request(decision)))) {
    return FALSE;
  }
  webkit_policy_decision_ignore(policy);
  return TRUE;
}

bool BrowserPage::AskMain(const std::string& uri) {
  load_.asked_uri = uri;
  NavigationStartingArgs args{uri};
  Raise([&] { events_.NavigationStarting(args); });
  if (args.cancel) {
    load_.cancelled = true;
  }
  return !args.cancel;
}

bool BrowserPage::AskFrame(const std::string& uri) {
  NavigationStartingArgs args{uri};
  Raise([&] { events_.FrameNavigationStarting(args); });
  return !args.cancel;
}

// A step of the main frame's load as the engine names it (main_frame_load.h).
void BrowserPage::AskMainStep(const std::string& uri) {
  if (!load_.TakeStep(uri)) {
    return;
  }
  if (!AskMain(uri) && !load_.refused) {
    // Let out by the request guard, yet refused: the response is ignored and the load stopped.
    webkit_web_view_stop_loading(view_.get());
  }
}

void BrowserPage::OnResourceLoadStarted(WebKitWebView* view, WebKitWebResource* resource,
                                        WebKitURIRequest*, gpointer data) {
  auto* self = static_cast<BrowserPage*>(data);
  if (resource != webkit_web_view_get_main_resource(view) || !self->load_.in_progress) {
    return;
  }
  const std::string uri = Text(webkit_web_resource_get_uri(resource));
  if (!request_refusal::Decode(uri)) {
    self->AskMainStep(uri);
  }
}

// Comes before the engine reports the refused load as failed.
void BrowserPage::OnRequestRefused(const request_refusal::Refused& refused) {
  if (refused.kind == request_refusal::FrameKind::Frame) {
    AskFrame(refused.uri);
    return;
  }
  load_.refused = true;
  if (refused.uri != load_.asked_uri) {
    AskMain(refused.uri);
  }
  load_.cancelled = true;
}

void BrowserPage::FinishMain() {
  if (!load_.in_progress) {
    return;
  }
  load_.in_progress = false;
  if (load_.failed) {
    Raise([this] { events_.LoadFailed(load_.error, load_.unshown_status); });
    return;
  }
  WebKitWebResource* resource = webkit_web_view_get_main_resource(view_.get());
  WebKitURIResponse* response =
      resource != nullptr ? webkit_web_resource_get_response(resource) : nullptr;
  const int32_t status =
      response != nullptr ? static_cast<int32_t>(webkit_uri_response_get_status_code(response)) : 0;
  page_message_shim::AskFocusInside(view_.get(), [](WebKitWebView* view, bool inside) {
    ViewAccessibleSetPageReady(GTK_WIDGET(view), true, !inside);
  });
  Raise([&] { events_.LoadFinished(status); });
}

void BrowserPage::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<BrowserPage*>(data);
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      ViewAccessibleSetPageReady(GTK_WIDGET(view), false);
      self->load_ = MainFrameLoad{};
      self->load_.in_progress = true;
      self->load_.first_step_asked = std::exchange(self->navigate_asked_, false);
      break;
    case WEBKIT_LOAD_REDIRECTED:
      self->AskMainStep(Text(webkit_web_view_get_uri(view)));
      break;
    case WEBKIT_LOAD_COMMITTED:
      self->document_shown_ = true;
      self->UpdateWatch();
      if (self->load_.asked_uri.empty()) {
        self->AskMainStep(Text(webkit_web_view_get_uri(view)));
      }
      break;
    case WEBKIT_LOAD_FINISHED:
      self->FinishMain();
      break;
  }
}

gboolean BrowserPage::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, char* failing_uri,
                                   GError* error, gpointer data) {
  auto* self = static_cast<BrowserPage*>(data);
  MainFrameLoad& load = self->load_;
  load.failed = true;
  if (load.cancelled) {
    // Refused: the old page stays the source.
    load.error = WebErrorStatus::OperationCanceled;
  } else {
    load.failed_uri = Text(failing_uri);
    if (load.tls_error) {
      load.error = *load.tls_error;
    } else if (error != nullptr) {
      load.error = WebErrorStatusForError(g_quark_to_string(error->domain), error->code);
    }
  }
  // TRUE keeps the engine's own error page away.
  return self->settings_.error_page_enabled() ? FALSE : TRUE;
}

gboolean BrowserPage::OnLoadFailedWithTlsErrors(WebKitWebView*, char*, GTlsCertificate*,
                                                GTlsCertificateFlags errors, gpointer data) {
  static_cast<BrowserPage*>(data)->load_.tls_error = WebErrorStatusForTls(errors);
  return FALSE;  // let load-failed report it
}

gboolean BrowserPage::OnPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request,
                                          gpointer data) {
  auto* self = static_cast<BrowserPage*>(data);
  // The request names no frame; it is judged by the top-level page. Every kind must be allowed.
  bool allowed = true;
  for (PermissionKind kind : PermissionKindsOf(request)) {
    PermissionRequestedArgs args{self->Source(), kind};
    self->Raise([&] { self->events_.PermissionRequested(args); });
    allowed = allowed && args.state == PermissionState::Allow;
  }
  if (allowed && !self->shut_down_) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

void BrowserPage::OnScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                  gpointer data) {
  auto* self = static_cast<BrowserPage*>(data);
  if (!self->settings_.web_message_enabled()) {
    return;
  }
  if (const auto args =
          page_message_shim::ReadMessage(webkit_javascript_result_get_js_value(result))) {
    self->Raise([&] { self->events_.WebMessageReceived(*args); });
  }
}

void BrowserPage::OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                         gpointer data) {
  auto* self = static_cast<BrowserPage*>(data);
  // The next process starts without a document; what the old one owed is forgotten.
  self->document_shown_ = false;
  self->hung_ = false;
  self->watch_.Reset();
  self->UpdateWatch();
  if (std::exchange(self->ending_hung_process_, false) &&
      reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
    return;
  }
  const ProcessFailedArgs args{ProcessFailedKind::RenderProcessExited};
  self->Raise([&] { self->events_.ProcessFailed(args); });
}

void BrowserPage::OnResponsiveChanged(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<BrowserPage*>(data);
  self->SetHung(!webkit_web_view_get_is_web_process_responsive(self->view_.get()));
}

void BrowserPage::OnMappedChanged(GtkWidget*, gpointer data) {
  static_cast<BrowserPage*>(data)->UpdateWatch();
}

// Watched while a document is on screen: nothing runs while the browser is hidden (covered or
// minimised) or before its first document.
void BrowserPage::UpdateWatch() {
  watch_.SetWatching(!shut_down_ && document_shown_ &&
                     gtk_widget_get_mapped(GTK_WIDGET(view_.get())) != FALSE);
}

// A round trip through the web process's main thread, which a page's script holds while it runs:
// whether "Copy" could run asks the page's editor, and runs no script.
void BrowserPage::Probe(std::function<void()> answered) {
  webkit_web_view_can_execute_editing_command(
      view_.get(), WEBKIT_EDITING_COMMAND_COPY, nullptr,
      [](GObject* view, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void()>> answered_call(
            static_cast<std::function<void()>*>(data));
        GError* error = nullptr;
        // A failure (a process gone) is an answer too.
        webkit_web_view_can_execute_editing_command_finish(WEBKIT_WEB_VIEW(view), result, &error);
        g_clear_error(&error);
        (*answered_call)();
      },
      new std::function<void()>(std::move(answered)));
}

// The engine keeps the page's print request until its dialog is cancelled or its printing is
// done; the page waits for it all along.
gboolean BrowserPage::OnPrint(WebKitWebView*, WebKitPrintOperation* operation, gpointer data) {
  auto* self = static_cast<BrowserPage*>(data);
  if (self->page_print_ == nullptr) {
    self->page_print_ = operation;
    g_object_weak_ref(G_OBJECT(operation), OnPrintGone, self);
  }
  return FALSE;  // the engine's own dialog
}

void BrowserPage::OnPrintGone(gpointer data, GObject*) {
  static_cast<BrowserPage*>(data)->page_print_ = nullptr;
}

// The page's own dialogs hold its web process until the user answers (observed on 2.50: while
// alert() or window.print() shows, a round trip stays unanswered). A script dialog shows as the
// engine's dialog widget inside the view.
bool BrowserPage::WaitingForUser() const {
  if (page_print_ != nullptr) {
    return true;
  }
  const GType dialog = g_type_from_name("WebKitScriptDialogImpl");
  if (dialog == 0) {
    return false;
  }
  struct Search {
    GType type;
    bool found = false;
  } search{dialog};
  gtk_container_forall(
      GTK_CONTAINER(view_.get()),
      [](GtkWidget* child, gpointer data) {
        auto* wanted = static_cast<Search*>(data);
        wanted->found = wanted->found || (G_TYPE_CHECK_INSTANCE_TYPE(child, wanted->type) &&
                                          gtk_widget_get_visible(child));
      },
      &search);
  return search.found;
}

// Once per hang: the engine's own notice and the watch's may both come.
void BrowserPage::SetHung(bool hung) {
  if (!hung) {
    hung_ = false;
    return;
  }
  if (std::exchange(hung_, true)) {
    return;
  }
  const ProcessFailedArgs args{ProcessFailedKind::RenderProcessUnresponsive};
  Raise([&] { events_.ProcessFailed(args); });
}

gboolean BrowserPage::OnScriptDialog(WebKitWebView*, WebKitScriptDialog*, gpointer data) {
  return static_cast<BrowserPage*>(data)->settings_.script_dialogs_enabled() ? FALSE : TRUE;
}

gboolean BrowserPage::OnContextMenu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent*,
                                    WebKitHitTestResult*, gpointer data) {
  const PageSettings& settings = static_cast<BrowserPage*>(data)->settings_;
  if (!settings.context_menus_enabled()) {
    return TRUE;
  }
  FilterContextMenu(
      menu, settings.dev_tools_enabled(),
      webkit_web_context_get_spell_checking_enabled(webkit_web_view_get_context(view)) != FALSE);
  // Nothing left to show: no menu rather than an empty one.
  return webkit_context_menu_get_n_items(menu) == 0 ? TRUE : FALSE;
}

void BrowserPage::OnTitleChanged(GObject* view, GParamSpec*, gpointer) {
  NameView(WEBKIT_WEB_VIEW(view));
}

}  // namespace tilvesen::browser
