/*
 * Drives one WebKit view and turns its signals into the browser's events: navigation, new windows,
 * permissions, web messages and process failures. A main-frame load goes from its start, through
 * the addresses it takes, to a completion event; flags reset at the start carry the outcome from
 * one signal to the next. Events go out through Raise, and navigation calls that a handler makes
 * meanwhile are queued and run from an idle callback. Shutdown cuts the page off from the engine,
 * and Raise does nothing after it. The settings at the end change the view or the flags that the
 * signal handlers read.
 */
#include "browser/webkit_web_view.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

#include "browser/link_preconnect.h"
#include "browser/page_bridge.h"
#include "browser/web_error_mapping.h"

namespace tilvesen::browser {
namespace {

std::string Text(const char* text) { return text != nullptr ? text : ""; }

std::string RequestUri(WebKitURIRequest* request) {
  return request != nullptr ? Text(webkit_uri_request_get_uri(request)) : "";
}

// Set by the engine on redirected navigation requests; the page cannot
// write it.
std::string FetchDestination(WebKitURIRequest* request) {
  SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
  if (headers == nullptr) {
    return "";
  }
  return Text(soup_message_headers_get_one(headers, "Sec-Fetch-Dest"));
}

// Checks the syntax without throwing. A bare value such as 5 passes; empty text does not.
bool IsJson(const std::string& text) { return nlohmann::json::accept(text); }

// The script runs in the top frame alone, at document start, before the page's own scripts. A null
// world means the page's own script world; a named world shares the DOM with the page but not its
// script variables.
void AddUserScript(WebKitUserContentManager* content, const char* source, const char* world) {
  WebKitUserScript* script =
      world != nullptr
          ? webkit_user_script_new_for_world(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                             nullptr, nullptr)
          : webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  // The manager holds a reference of its own, so this one has to be dropped or the script would
  // leak.
  webkit_user_script_unref(script);
}

// Keeps the manager and the callback alive while the engine clears the cache. OnCacheCleared takes
// it over and frees it after calling done.
struct ClearCacheCall {
  GObjectPtr<WebKitWebsiteDataManager> manager;
  std::function<void(ResultCode)> done;
};

void OnCacheCleared(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<ClearCacheCall> call(static_cast<ClearCacheCall*>(data));
  GError* error = nullptr;
  const gboolean ok =
      webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, &error);
  g_clear_error(&error);
  call->done(ok ? kOk : kFail);
}

}  // namespace

WebKitPage::WebKitPage(std::shared_ptr<BrowserContext> context)
    : context_(std::move(context)),
      session_(RefObject(context_->network_session())),
      content_(webkit_user_content_manager_new()),
      settings_(*this) {
  // One content manager per view, so the bridge's handler serves this view only.
  g_signal_connect(content_.get(), "script-message-received::webview",
                   G_CALLBACK(OnScriptMessage), this);
  // Registered after the signal is connected, so no message can arrive unheard. The detail in the
  // signal's name has to equal the name registered here, because GObject delivers by matching
  // detail.
  webkit_user_content_manager_register_script_message_handler(content_.get(), page_bridge::kHandler,
                                                              page_bridge::kWorld);
  AddUserScript(content_.get(), page_bridge::kPageScript, nullptr);
  AddUserScript(content_.get(), page_bridge::kForwarderScript, page_bridge::kWorld);

  // These properties can be set at construction alone, hence g_object_new with all three at once.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context",
                                            context_->web_context(), "network-session",
                                            session_.get(), "user-content-manager",
                                            content_.get(), nullptr));
  // A new widget comes with a floating reference. Sinking it makes the page an owner, so the view
  // outlives its removal from the container.
  view_.reset(WEBKIT_WEB_VIEW(g_object_ref_sink(view)));
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  // Without this a page cannot ask for the camera or microphone, and OnPermissionRequest would see
  // no such request.
  webkit_settings_set_enable_media_stream(settings, TRUE);
  TurnOffLinkPreconnect(settings);
  // The callback captures a raw pointer to the page, which is why Shutdown has to call
  // StopListening.
  context_->Listen(view, [this](const request_refusal::Refused& refused) {
    if (!shut_down_) {
      OnRequestRefused(refused);
    }
  });

  g_signal_connect(view, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
  g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), this);
  g_signal_connect(view, "load-failed", G_CALLBACK(OnLoadFailed), this);
  g_signal_connect(view, "resource-load-started", G_CALLBACK(OnResourceLoadStarted), this);
  g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(OnLoadFailedWithTlsErrors),
                   this);
  g_signal_connect(view, "permission-request", G_CALLBACK(OnPermissionRequest), this);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(OnWebProcessTerminated), this);
  g_signal_connect(view, "notify::is-web-process-responsive", G_CALLBACK(OnResponsiveChanged),
                   this);
  g_signal_connect(view, "script-dialog", G_CALLBACK(OnScriptDialog), this);
  g_signal_connect(view, "context-menu", G_CALLBACK(OnContextMenu), this);
}

WebKitPage::~WebKitPage() { Shutdown(); }

// Safe to repeat, since the flag is set first and also stops Raise, RunOrDefer and a running
// Flush. The idle source and the signals hold raw pointers to this page, so they go before the
// object can. Loading is stopped last, when the engine's report of the aborted load no longer
// reaches the handlers here.
void WebKitPage::Shutdown() {
  if (shut_down_) {
    return;
  }
  shut_down_ = true;
  if (flush_source_ != 0) {
    g_source_remove(flush_source_);
    flush_source_ = 0;
  }
  deferred_.clear();
  g_signal_handlers_disconnect_by_data(view_.get(), this);
  g_signal_handlers_disconnect_by_data(content_.get(), this);
  context_->StopListening(view_.get());
  webkit_web_view_stop_loading(view_.get());
}

// Calls the handlers in the order they were added, on a copy of the list, so a handler may add
// another; the new one first hears the next event. The counter covers nesting: an event raised
// inside another takes dispatching_ from 1 to 2 and back to 1, and queued work waits until the
// outer one brings it to 0.
template <typename Args>
void WebKitPage::Raise(const std::vector<Handler<Args>>& handlers, Args& args) {
  if (shut_down_) {
    return;
  }
  const auto copy = handlers;
  ++dispatching_;
  for (const auto& handler : copy) {
    handler(args);
  }
  --dispatching_;
  ScheduleFlush();
}

// Keeps a handler from starting a load while the engine is still inside the signal that raised the
// event. Outside a dispatch the operation runs at once, and after Shutdown it is dropped.
void WebKitPage::RunOrDefer(std::function<void()> op) {
  if (shut_down_) {
    return;
  }
  if (dispatching_ > 0) {
    deferred_.push_back(std::move(op));
    return;
  }
  op();
}

// At most one idle source is pending at a time; flush_source_ holds its id, and 0 means none. An
// inner Raise schedules nothing, because the outer one gets here again when it ends.
void WebKitPage::ScheduleFlush() {
  if (dispatching_ > 0 || deferred_.empty() || flush_source_ != 0 || shut_down_) {
    return;
  }
  flush_source_ = g_idle_add_full(G_PRIORITY_HIGH_IDLE, Flush, this, nullptr);
}

gboolean WebKitPage::Flush(gpointer data) {
  auto* self = static_cast<WebKitPage*>(data);
  // Cleared first, so an operation that queues more work can schedule the next flush.
  self->flush_source_ = 0;
  // The batch is moved out because operations may queue new ones while it runs; those wait for the
  // next flush. A moved-from container has no promised content, hence the clear that follows.
  auto ops = std::move(self->deferred_);
  self->deferred_.clear();
  for (auto& op : ops) {
    // An operation's handlers may shut the page down; the rest of the batch must then not touch
    // the view.
    if (self->shut_down_) {
      break;
    }
    op();
  }
  return G_SOURCE_REMOVE;
}

// The engine connects to an address it is handed before it asks for a decision, so the address is
// judged first and a refused one is never handed over.
void WebKitPage::Navigate(const std::string& uri) {
  RunOrDefer([this, uri] {
    if (main_in_progress_) {
      // The load it replaces ends first, as cancelled; the engine's own report of it comes later.
      main_in_progress_ = false;
      NavigationCompletedArgs superseded{false, WebErrorStatus::OperationCanceled, 0};
      Raise(navigation_completed_, superseded);
    }
    NavigationStartingArgs args{uri};
    Raise(navigation_starting_, args);
    if (args.cancel) {
      // The completion goes to the front so that it is heard before anything the handlers queued
      // while refusing. If a handler cancels this address and navigates elsewhere, the app sees
      // this load end before the next one starts.
      deferred_.push_front([this] {
        NavigationCompletedArgs done{false, WebErrorStatus::OperationCanceled, 0};
        Raise(navigation_completed_, done);
      });
      ScheduleFlush();
      return;
    }
    // Tells the coming load start that the handlers have already judged this address, so they are
    // not asked twice.
    navigate_asked_ = true;
    webkit_web_view_load_uri(view_.get(), uri.c_str());
  });
}

void WebKitPage::Reload() {
  // No handler is asked here, unlike in Navigate. navigate_asked_ stays false, so the address is
  // put to the handlers when the engine names it.
  RunOrDefer([this] { webkit_web_view_reload(view_.get()); });
}

void WebKitPage::GoBack() {
  RunOrDefer([this] { webkit_web_view_go_back(view_.get()); });
}

bool WebKitPage::CanGoBack() const { return webkit_web_view_can_go_back(view_.get()) != FALSE; }

// After a failed main-frame load WebKit shows the previous address again; the document that failed is
// the one the host must report, so that the app can name it and retry it.
std::string WebKitPage::Source() const {
  return failed_uri_.empty() ? Text(webkit_web_view_get_uri(view_.get())) : failed_uri_;
}

// Takes effect from the next document on; the one already loaded does not run it. The script
// shares the page's own script world.
void WebKitPage::AddScriptToExecuteOnDocumentCreated(const std::string& script) {
  AddUserScript(content_.get(), script.c_str(), nullptr);
}

// Runs at once, even from inside a handler, in the page's own script world. Neither a result nor
// an error is reported back.
void WebKitPage::ExecuteScript(const std::string& script) {
  if (script.empty() || shut_down_) {
    return;
  }
  webkit_web_view_evaluate_javascript(view_.get(), script.c_str(),
                                      static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

void WebKitPage::PostWebMessageAsJson(const std::string& json) {
  // Text that is not valid JSON is dropped without a word to the caller.
  if (!web_message_enabled_ || shut_down_ || !IsJson(json)) {
    return;
  }
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  // The JSON travels as a named argument and is not pasted into script source, so quotes or line
  // breaks in it need no escaping.
  g_variant_dict_insert_value(&arguments, "json", g_variant_new_string(json.c_str()));
  webkit_web_view_call_async_javascript_function(
      view_.get(), page_bridge::kDeliverBody, -1, g_variant_dict_end(&arguments),
      page_bridge::kWorld, nullptr, nullptr, nullptr, nullptr);
}

void WebKitPage::FocusEdge(MoveFocusReason reason) {
  if (shut_down_) {
    return;
  }
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  // The script receives the enum's number, so the values of MoveFocusReason are part of the
  // agreement with kFocusBody.
  g_variant_dict_insert_value(&arguments, "reason",
                              g_variant_new_int32(static_cast<int32_t>(reason)));
  webkit_web_view_call_async_javascript_function(
      view_.get(), page_bridge::kFocusBody, -1, g_variant_dict_end(&arguments),
      page_bridge::kWorld, nullptr, nullptr, nullptr, nullptr);
}

// With kFail, done is not called; with kOk it is called later with the outcome, even if the page
// has been shut down meanwhile.
ResultCode WebKitPage::ClearDiskCache(std::function<void(ResultCode)> done) {
  WebKitWebsiteDataManager* manager = webkit_network_session_get_website_data_manager(session_.get());
  if (manager == nullptr) {
    return kFail;
  }
  auto* call = new ClearCacheCall{RefObject(manager), std::move(done)};
  // A time span of 0 clears entries of any age. The disk cache is the one kind of data named, so
  // cookies and storage stay.
  webkit_website_data_manager_clear(manager, WEBKIT_WEBSITE_DATA_DISK_CACHE, 0, nullptr,
                                    OnCacheCleared, call);
  return kOk;
}

// The handlers below are appended and stay for the life of the page; there is no way to remove
// one.
void WebKitPage::AddNavigationStartingHandler(Handler<NavigationStartingArgs> handler) {
  navigation_starting_.push_back(std::move(handler));
}
void WebKitPage::AddFrameNavigationStartingHandler(Handler<NavigationStartingArgs> handler) {
  frame_navigation_starting_.push_back(std::move(handler));
}
void WebKitPage::AddNavigationCompletedHandler(Handler<NavigationCompletedArgs> handler) {
  navigation_completed_.push_back(std::move(handler));
}
void WebKitPage::AddNewWindowRequestedHandler(Handler<NewWindowRequestedArgs> handler) {
  new_window_requested_.push_back(std::move(handler));
}
void WebKitPage::AddPermissionRequestedHandler(Handler<PermissionRequestedArgs> handler) {
  permission_requested_.push_back(std::move(handler));
}
void WebKitPage::AddWebMessageReceivedHandler(Handler<WebMessageReceivedArgs> handler) {
  web_message_received_.push_back(std::move(handler));
}
void WebKitPage::AddProcessFailedHandler(Handler<ProcessFailedArgs> handler) {
  process_failed_.push_back(std::move(handler));
}

// TRUE means the decision has been answered here. FALSE leaves it to the engine, whose default
// lets the load go on.
gboolean WebKitPage::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                    WebKitPolicyDecisionType type, gpointer data) {
  auto* self = static_cast<WebKitPage*>(data);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
      return self->DecideNavigation(WEBKIT_NAVIGATION_POLICY_DECISION(decision), false);
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      return self->DecideNavigation(WEBKIT_NAVIGATION_POLICY_DECISION(decision), true);
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
      return self->DecideResponse(WEBKIT_RESPONSE_POLICY_DECISION(decision));
  }
  return FALSE;
}

// The decision names no frame. A redirect step names its own (the engine's fetch destination)
// and is judged here, before the redirected request; every other navigation is judged by the
// request guard before its request, and reported when the engine names its frame: the main
// frame's load starting, a refusal, or a frame's response.
gboolean WebKitPage::DecideNavigation(WebKitNavigationPolicyDecision* decision, bool new_window) {
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(decision);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const std::string uri = RequestUri(request);
  auto* policy = WEBKIT_POLICY_DECISION(decision);
  if (new_window) {
    // No second window is ever opened; the handlers decide what happens.
    NewWindowRequestedArgs args{uri};
    Raise(new_window_requested_, args);
    webkit_policy_decision_ignore(policy);
    return TRUE;
  }
  if (!webkit_navigation_action_is_redirect(action)) {
    return FALSE;
  }
  const std::string destination = FetchDestination(request);
  // Stays true for a redirect without a known destination, as over plain http, which carries no
  // such header. The request guard and the load events still judge that step.
  bool allowed = true;
  if (destination == "document") {
    // This records the address as asked about, so AskMainStep skips it when the load reports the
    // same redirect.
    allowed = AskMain(uri);
  } else if (destination == "iframe" || destination == "frame" || destination == "object" ||
             destination == "embed") {
    NavigationStartingArgs args{uri};
    Raise(frame_navigation_starting_, args);
    allowed = !args.cancel;
  }
  if (allowed) {
    return FALSE;
  }
  // The load then fails as interrupted by policy.
  webkit_policy_decision_ignore(policy);
  return TRUE;
}

gboolean WebKitPage::DecideResponse(WebKitResponsePolicyDecision* decision) {
  auto* policy = WEBKIT_POLICY_DECISION(decision);
  if (webkit_response_policy_decision_is_main_frame_main_resource(decision)) {
    // The handlers refused a step after its request had left, so the answer is thrown away before
    // it can replace the current document.
    if (main_cancelled_) {
      webkit_policy_decision_ignore(policy);
      return TRUE;
    }
    return FALSE;
  }
  // A frame's document that needed no request (data:) or that the guard let through.
  NavigationStartingArgs args{RequestUri(webkit_response_policy_decision_get_request(decision))};
  Raise(frame_navigation_starting_, args);
  if (!args.cancel) {
    return FALSE;
  }
  webkit_policy_decision_ignore(policy);
  return TRUE;
}

// Records the address before raising the event, so that later signals naming it do not ask again.
// A refusal sticks in main_cancelled_ until the next load starts.
bool WebKitPage::AskMain(const std::string& uri) {
  asked_main_uri_ = uri;
  NavigationStartingArgs args{uri};
  Raise(navigation_starting_, args);
  if (args.cancel) {
    main_cancelled_ = true;
  }
  return !args.cancel;
}

// A step of the main frame's load that was not asked about yet. The load starting names no
// address (the view still shows the old one); the main resource starting, a redirect, a refusal
// or the commit of a page served from the page cache do.
void WebKitPage::AskMainStep(const std::string& uri) {
  // Several signals can name the same step, and one question per address is enough. Once a step is
  // refused, the rest of the load is not asked about.
  if (uri.empty() || uri == asked_main_uri_ || main_cancelled_) {
    return;
  }
  // The address given to Navigate may differ from the engine's form of it, for example by a
  // missing final slash. Comparing the two would ask twice, so the first step is recorded without
  // asking. A later redirect differs from that record and is put to the handlers.
  if (first_step_asked_) {
    // Asked by Navigate, in the form it was given.
    first_step_asked_ = false;
    asked_main_uri_ = uri;
    return;
  }
  if (!AskMain(uri) && !main_refused_) {
    // Let out by the request guard, yet refused: the response is ignored and the load stopped.
    webkit_web_view_stop_loading(view_.get());
  }
}

void WebKitPage::OnResourceLoadStarted(WebKitWebView* view, WebKitWebResource* resource,
                                       WebKitURIRequest*, gpointer data) {
  auto* self = static_cast<WebKitPage*>(data);
  // Images, scripts and frames are resources as well; the main document's alone is a step of the
  // main load.
  if (resource != webkit_web_view_get_main_resource(view) || !self->main_in_progress_) {
    return;
  }
  const std::string uri = Text(webkit_web_resource_get_uri(resource));
  // An address that decodes is one the request guard has rewritten. OnRequestRefused reports it
  // with the original address, so it is not asked about here.
  if (!request_refusal::Decode(uri)) {
    self->AskMainStep(uri);
  }
}

// Called when the request guard has refused a request. The handlers still hear of the address, but
// their answer cannot bring the request back. For a frame that is all; for the main document the
// flags make the failure that follows count as a cancellation.
void WebKitPage::OnRequestRefused(const request_refusal::Refused& refused) {
  if (refused.kind == request_refusal::FrameKind::Frame) {
    NavigationStartingArgs args{refused.uri};
    Raise(frame_navigation_starting_, args);
    return;
  }
  main_refused_ = true;
  // If the address was asked about on its way, the handlers have heard of it already.
  if (refused.uri != asked_main_uri_) {
    AskMain(refused.uri);
  }
  // Set even when the handlers did not object, because the rewritten request is bound to fail.
  main_cancelled_ = true;
}

// WebKit sends the finished event after a failure too, so both outcomes end here. If Navigate has
// already reported this load as superseded, main_in_progress_ is false and the late event is
// dropped, which keeps it to one completion per load.
void WebKitPage::FinishMain() {
  if (!main_in_progress_) {
    return;
  }
  // Cleared before the handlers run, so a navigation they ask for does not report this load as
  // superseded on top.
  main_in_progress_ = false;
  NavigationCompletedArgs args;
  // Success means that a document arrived, whatever its HTTP status: a 404 page that loads gives
  // is_success true with http_status_code 404. The code is 0 where there is no response to read.
  args.is_success = !main_failed_;
  args.web_error_status = main_failed_ ? main_error_ : WebErrorStatus::Unknown;
  if (!main_failed_) {
    WebKitWebResource* resource = webkit_web_view_get_main_resource(view_.get());
    WebKitURIResponse* response =
        resource != nullptr ? webkit_web_resource_get_response(resource) : nullptr;
    args.http_status_code =
        response != nullptr ? static_cast<int32_t>(webkit_uri_response_get_status_code(response))
                            : 0;
  }
  Raise(navigation_completed_, args);
}

void WebKitPage::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<WebKitPage*>(data);
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      // From here until FinishMain a load is under way. What the last load left behind is wiped,
      // including failed_uri_, so Source follows the view again.
      self->main_in_progress_ = true;
      self->main_cancelled_ = false;
      self->main_refused_ = false;
      self->main_failed_ = false;
      self->main_error_ = WebErrorStatus::Unknown;
      self->failed_uri_.clear();
      self->tls_error_.reset();
      self->unresponsive_reported_ = false;
      self->asked_main_uri_.clear();
      // The mark left by Navigate is used up by the load it started. A reload, a step back or a
      // link click finds it false, so the first address of such a load is put to the handlers.
      self->first_step_asked_ = std::exchange(self->navigate_asked_, false);
      break;
    case WEBKIT_LOAD_REDIRECTED:
      // Catches redirects that DecideNavigation could not place for lack of a fetch destination.
      // By now the view shows the new address.
      self->AskMainStep(Text(webkit_web_view_get_uri(view)));
      break;
    case WEBKIT_LOAD_COMMITTED:
      // Just a load that has recorded no address on its way still has to be asked about.
      if (self->asked_main_uri_.empty()) {
        self->AskMainStep(Text(webkit_web_view_get_uri(view)));
      }
      break;
    case WEBKIT_LOAD_FINISHED:
      self->FinishMain();
      break;
  }
}

// Stores the outcome and raises nothing; FinishMain reports it when the finished event follows.
// Without TLS flags or an error the status stays Unknown, as set at the load's start.
gboolean WebKitPage::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, char* failing_uri, GError* error,
                                  gpointer data) {
  auto* self = static_cast<WebKitPage*>(data);
  self->main_failed_ = true;
  if (self->main_cancelled_) {
    // Refused: the old page stays the source.
    self->main_error_ = WebErrorStatus::OperationCanceled;
  } else {
    self->failed_uri_ = Text(failing_uri);
    // The certificate flags tell more than the general error, so a status derived from them wins.
    if (self->tls_error_) {
      self->main_error_ = *self->tls_error_;
    } else if (error != nullptr) {
      self->main_error_ = WebErrorStatusForError(g_quark_to_string(error->domain), error->code);
    }
  }
  // TRUE keeps the engine's own error page away.
  return self->error_page_enabled_ ? FALSE : TRUE;
}

gboolean WebKitPage::OnLoadFailedWithTlsErrors(WebKitWebView*, char*, GTlsCertificate*,
                                               GTlsCertificateFlags errors, gpointer data) {
  auto* self = static_cast<WebKitPage*>(data);
  // WebKit sends this signal before load-failed, so the status is kept for OnLoadFailed to pick
  // up.
  self->tls_error_ = WebErrorStatusForTls(errors);
  return FALSE;  // let load-failed report it
}

gboolean WebKitPage::OnPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request,
                                         gpointer data) {
  auto* self = static_cast<WebKitPage*>(data);
  // One request can cover several devices. A call that wants both microphone and camera gives two
  // kinds and so two events.
  std::vector<PermissionKind> kinds;
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    if (webkit_user_media_permission_is_for_display_device(media)) {
      kinds.push_back(PermissionKind::UnknownPermission);
    }
    if (webkit_user_media_permission_is_for_audio_device(media)) {
      kinds.push_back(PermissionKind::Microphone);
    }
    if (webkit_user_media_permission_is_for_video_device(media)) {
      kinds.push_back(PermissionKind::Camera);
    }
  } else if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) {
    kinds.push_back(PermissionKind::Geolocation);
  } else if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) {
    kinds.push_back(PermissionKind::Notifications);
  } else if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) {
    kinds.push_back(PermissionKind::ClipboardRead);
  }
  // A request of another type is still put to the handlers, as an unknown kind, rather than left
  // without an answer.
  if (kinds.empty()) {
    kinds.push_back(PermissionKind::UnknownPermission);
  }
  // The request names no frame; it is judged by the top-level page.
  bool allowed = true;
  for (PermissionKind kind : kinds) {
    PermissionRequestedArgs args{self->Source(), kind};
    self->Raise(self->permission_requested_, args);
    // One kind that is not allowed refuses the whole request, as the engine takes a single answer.
    // With the microphone allowed and the camera not, both are denied; later kinds are still asked
    // about.
    allowed = allowed && args.state == PermissionState::Allow;
  }
  // A handler may have shut the page down while it was asked; the request is then denied whatever
  // was answered.
  if (allowed && !self->shut_down_) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

// Accepts an object with the two strings source and json, and drops any other shape. The fields
// come from the web process, so their types and the JSON syntax are checked before a handler sees
// them.
void WebKitPage::OnScriptMessage(WebKitUserContentManager*, JSCValue* value, gpointer data) {
  auto* self = static_cast<WebKitPage*>(data);
  if (!self->web_message_enabled_ || !jsc_value_is_object(value)) {
    return;
  }
  // The getters hand over a reference, which GObjectPtr takes on and releases on each return path.
  GObjectPtr<JSCValue> source(jsc_value_object_get_property(value, "source"));
  GObjectPtr<JSCValue> json(jsc_value_object_get_property(value, "json"));
  if (!jsc_value_is_string(source.get()) || !jsc_value_is_string(json.get())) {
    return;
  }
  g_autofree char* source_text = jsc_value_to_string(source.get());
  g_autofree char* json_text = jsc_value_to_string(json.get());
  WebMessageReceivedArgs args{Text(source_text), Text(json_text)};
  if (!IsJson(args.json)) {
    return;
  }
  self->Raise(self->web_message_received_, args);
}

void WebKitPage::OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                        gpointer data) {
  auto* self = static_cast<WebKitPage*>(data);
  // The engine's reason is not passed on, so a crash and a process ended for its memory use look
  // the same to the handlers.
  ProcessFailedArgs args{ProcessFailedKind::RenderProcessExited};
  self->Raise(self->process_failed_, args);
}

void WebKitPage::OnResponsiveChanged(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<WebKitPage*>(data);
  // One event per hang: the flag is taken back when the process answers again or a new load
  // starts, and a later hang is then reported anew.
  if (webkit_web_view_get_is_web_process_responsive(self->view_.get())) {
    self->unresponsive_reported_ = false;
    return;
  }
  if (self->unresponsive_reported_) {
    return;
  }
  self->unresponsive_reported_ = true;
  ProcessFailedArgs args{ProcessFailedKind::RenderProcessUnresponsive};
  self->Raise(self->process_failed_, args);
}

gboolean WebKitPage::OnScriptDialog(WebKitWebView*, WebKitScriptDialog*, gpointer data) {
  // TRUE claims the dialog as handled, so the engine shows none of its own.
  return static_cast<WebKitPage*>(data)->script_dialogs_enabled_ ? FALSE : TRUE;
}

gboolean WebKitPage::OnContextMenu(WebKitWebView*, WebKitContextMenu*, WebKitHitTestResult*,
                                   gpointer data) {
  // Here too TRUE means handled, which keeps the menu from opening.
  return static_cast<WebKitPage*>(data)->context_menus_enabled_ ? FALSE : TRUE;
}

// Settings, one by one. Where the engine has no equivalent the value is
// accepted and changes nothing (docs/browser.md).

void WebKitPageSettings::SetIsScriptEnabled(bool value) {
  webkit_settings_set_enable_javascript(webkit_web_view_get_settings(page_.widget()), value);
}
// Gates both directions: with false, posts to the page and messages from it are dropped. The
// bridge scripts stay in place, so it can be turned on again without a reload.
void WebKitPageSettings::SetIsWebMessageEnabled(bool value) { page_.web_message_enabled_ = value; }
void WebKitPageSettings::SetAreDefaultScriptDialogsEnabled(bool value) {
  page_.script_dialogs_enabled_ = value;
}
void WebKitPageSettings::SetAreDefaultContextMenusEnabled(bool value) {
  page_.context_menus_enabled_ = value;
}
void WebKitPageSettings::SetIsZoomControlEnabled(bool) {}
void WebKitPageSettings::SetIsStatusBarEnabled(bool) {}
void WebKitPageSettings::SetIsBuiltInErrorPageEnabled(bool value) {
  // Read when a load fails, so a change counts from the next failure on.
  page_.error_page_enabled_ = value;
}
void WebKitPageSettings::SetAreHostObjectsAllowed(bool) {}
void WebKitPageSettings::SetAreDevToolsEnabled(bool value) {
  webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(page_.widget()), value);
}
std::string WebKitPageSettings::UserAgent() const {
  return Text(webkit_settings_get_user_agent(webkit_web_view_get_settings(page_.widget())));
}
void WebKitPageSettings::SetUserAgent(const std::string& value) {
  webkit_settings_set_user_agent(webkit_web_view_get_settings(page_.widget()), value.c_str());
}
void WebKitPageSettings::SetAreBrowserAcceleratorKeysEnabled(bool) {}
void WebKitPageSettings::SetIsPasswordAutosaveEnabled(bool value) {
  // This belongs to the network session rather than the view, so it reaches other pages that use
  // the same session.
  webkit_network_session_set_persistent_credential_storage_enabled(page_.network_session(), value);
}
void WebKitPageSettings::SetIsGeneralAutofillEnabled(bool) {}
void WebKitPageSettings::SetIsReputationCheckingRequired(bool) {}

}  // namespace tilvesen::browser
