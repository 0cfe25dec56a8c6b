/*
 * Stands in for a real browser engine by writing calls to a shared log and doing nothing on its
 * own. Control runs in two halves: a create or clear call either returns its configured failure at
 * once or queues the completion, and the matching Complete method later takes the oldest one and
 * runs it. A completed environment makes controllers, a completed controller carries a web view,
 * and all of them append to the backend's one log, so the order of calls across objects can be
 * checked. Events travel the other way: a Raise method builds the arguments and passes them
 * through the registered handlers.
 */
#include "browser/fake_backend.h"

#include <cstdio>
#include <utility>

namespace tilvesen::browser::fake {
namespace {

// Handlers run in the order they were added and share one `args`, so a later handler sees what an
// earlier one wrote, and the caller reads the final state from the same object.
template <typename Args>
void Dispatch(const std::vector<Handler<Args>>& handlers, Args& args) {
  // Handlers may add handlers; iterate over a copy.
  const auto copy = handlers;
  // A handler added during this loop goes into the original list and first runs at the next raise;
  // looping over the original could leave the iterators dangling when the vector grows.
  for (const auto& handler : copy) {
    handler(args);
  }
}

std::string Hex(ResultCode code) {
  // Ten characters and the terminator are needed, for example "0x80004005" for kFail.
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", code);
  return text;
}

}  // namespace

// The entry reads name=value, for example "IsScriptEnabled=true". No value is stored, so the log
// is the only trace of a boolean setting.
void FakeSettings::Record(const char* name, bool value) {
  log_->push_back(std::string(name) + "=" + (value ? "true" : "false"));
}

// Unlike the boolean settings this one is kept as well, because UserAgent() must return what was
// last set.
void FakeSettings::SetUserAgent(const std::string& value) {
  user_agent = value;
  log_->push_back("UserAgent=" + value);
}

// `settings` is declared before `log_` and so is initialized first: it copies the pointer before
// the move empties the parameter. With the members declared the other way round, the settings
// would get a null log.
FakeWebView::FakeWebView(std::shared_ptr<CallLog> log) : settings(log), log_(std::move(log)) {}

// Only logs: no event is raised and `source` stays as it was. A test that wants the navigation to
// happen raises the events and sets `source` itself.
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
  // The call is in the log even when it fails. On this path `done` is dropped without being
  // called, as the interface promises for a failure return.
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
  // The completion is moved out and its entry erased before it runs. It may then start another
  // clearing, which changes the vector, and the pending count no longer includes the one being
  // finished.
  auto done = std::move(pending_clear_.front());
  pending_clear_.erase(pending_clear_.begin());
  done(result);
  return true;
}

void FakeWebView::AddNavigationStartingHandler(Handler<NavigationStartingArgs> handler) {
  // Registration is logged too, so a test can check that handlers are in place before the first
  // "Navigate" entry.
  log_->push_back("add NavigationStarting");
  navigation_starting_.push_back(std::move(handler));
}
void FakeWebView::AddFrameNavigationStartingHandler(Handler<NavigationStartingArgs> handler) {
  log_->push_back("add FrameNavigationStarting");
  frame_navigation_starting_.push_back(std::move(handler));
}
void FakeWebView::AddNavigationCompletedHandler(Handler<NavigationCompletedArgs> handler) {
  log_->push_back("add NavigationCompleted");
  navigation_completed_.push_back(std::move(handler));
}
void FakeWebView::AddNewWindowRequestedHandler(Handler<NewWindowRequestedArgs> handler) {
  log_->push_back("add NewWindowRequested");
  new_window_requested_.push_back(std::move(handler));
}
void FakeWebView::AddPermissionRequestedHandler(Handler<PermissionRequestedArgs> handler) {
  log_->push_back("add PermissionRequested");
  permission_requested_.push_back(std::move(handler));
}
void FakeWebView::AddWebMessageReceivedHandler(Handler<WebMessageReceivedArgs> handler) {
  log_->push_back("add WebMessageReceived");
  web_message_received_.push_back(std::move(handler));
}
void FakeWebView::AddProcessFailedHandler(Handler<ProcessFailedArgs> handler) {
  log_->push_back("add ProcessFailed");
  process_failed_.push_back(std::move(handler));
}

// Sums the web view's own seven lists; the focus handlers belong to the controller and are not
// counted.
std::size_t FakeWebView::HandlerCount() const {
  return navigation_starting_.size() + frame_navigation_starting_.size() +
         navigation_completed_.size() + new_window_requested_.size() +
         permission_requested_.size() + web_message_received_.size() + process_failed_.size();
}

NavigationStartingArgs FakeWebView::RaiseNavigationStarting(const std::string& uri) {
  // `cancel` starts false, so a true value in the returned arguments was written by a handler.
  NavigationStartingArgs args{uri};
  Dispatch(navigation_starting_, args);
  return args;
}

NavigationStartingArgs FakeWebView::RaiseFrameNavigationStarting(const std::string& uri) {
  NavigationStartingArgs args{uri};
  Dispatch(frame_navigation_starting_, args);
  return args;
}

NavigationCompletedArgs FakeWebView::RaiseNavigationCompleted(bool success, WebErrorStatus status,
                                                              int32_t http_status) {
  NavigationCompletedArgs args{success, status, http_status};
  Dispatch(navigation_completed_, args);
  return args;
}

NewWindowRequestedArgs FakeWebView::RaiseNewWindowRequested(const std::string& uri) {
  NewWindowRequestedArgs args{uri};
  Dispatch(new_window_requested_, args);
  return args;
}

PermissionRequestedArgs FakeWebView::RaisePermissionRequested(const std::string& uri,
                                                              PermissionKind kind) {
  // `state` keeps its initial Default, which tells a test that no handler decided.
  PermissionRequestedArgs args{uri, kind};
  Dispatch(permission_requested_, args);
  return args;
}

void FakeWebView::RaiseWebMessageReceived(const std::string& source, const std::string& json) {
  WebMessageReceivedArgs args{source, json};
  Dispatch(web_message_received_, args);
}

void FakeWebView::RaiseProcessFailed(ProcessFailedKind kind) {
  ProcessFailedArgs args{kind};
  Dispatch(process_failed_, args);
}

FakeController::FakeController(std::shared_ptr<CallLog> log,
                               std::shared_ptr<FakeWebView> web_view)
    : log_(std::move(log)), web_view_(std::move(web_view)) {}

// The value is stored for checks of the final state and logged for checks of the order.
void FakeController::SetIsVisible(bool value) {
  visible = value;
  log_->push_back(std::string("SetIsVisible ") + (value ? "true" : "false"));
}

void FakeController::SetBounds(const Rect& value) {
  bounds = value;
  // Position comes first, then size: x 0, y 40, width 800, height 600 gives "SetBounds 0,40
  // 800x600".
  log_->push_back("SetBounds " + std::to_string(value.x) + "," + std::to_string(value.y) + " " +
                  std::to_string(value.width) + "x" + std::to_string(value.height));
}

void FakeController::MoveFocus(MoveFocusReason reason) {
  focus_moves.push_back(reason);
  // The reason is logged as its number, so Next gives "MoveFocus 1".
  log_->push_back("MoveFocus " + std::to_string(static_cast<int>(reason)));
}

void FakeController::SetDefaultBackgroundColor(Color color) {
  background = color;
  char text[32];
  // Alpha comes first, two hex digits per channel: a 255, r 16, g 32, b 48 gives "FF102030".
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X", color.a, color.r, color.g, color.b);
  log_->push_back(std::string("SetDefaultBackgroundColor ") + text);
}

// Sets the flag and logs; the web view and the registered handlers are kept.
void FakeController::Close() {
  closed = true;
  log_->push_back("Close");
}

void FakeController::AddMoveFocusRequestedHandler(Handler<MoveFocusRequestedArgs> handler) {
  log_->push_back("add MoveFocusRequested");
  move_focus_requested_.push_back(std::move(handler));
}

MoveFocusRequestedArgs FakeController::RaiseMoveFocusRequested(MoveFocusReason reason) {
  MoveFocusRequestedArgs args{reason};
  Dispatch(move_focus_requested_, args);
  return args;
}

ResultCode FakeEnvironment::CreateController(ControllerDone done) {
  log_->push_back("CreateController");
  // A failure return leaves nothing queued, so CompleteController has no completion to run for
  // this call.
  if (Failed(create_controller_result)) {
    return create_controller_result;
  }
  pending_.push_back(std::move(done));
  return kOk;
}

std::shared_ptr<FakeController> FakeEnvironment::CompleteController(ResultCode result,
                                                                    bool with_controller,
                                                                    bool with_web_view) {
  if (pending_.empty()) {
    return nullptr;
  }
  // Taken off the queue before it is called, so that the completion can request another controller
  // without disturbing this one.
  auto done = std::move(pending_.front());
  pending_.erase(pending_.begin());
  std::shared_ptr<FakeController> controller;
  // A failing result never comes with a controller. A successful one with `with_controller` false
  // hands over null, which exercises the host's check of the pointer besides the code.
  if (!Failed(result) && with_controller) {
    controller = std::make_shared<FakeController>(
        log_, with_web_view ? std::make_shared<FakeWebView>(log_) : nullptr);
  }
  // The host gets its controller first; the test then receives the same object and can raise
  // events on what the host has just set up.
  done(result, controller);
  return controller;
}

ResultCode FakeBackend::CreateEnvironment(const EnvironmentOptions& options, EnvironmentDone done) {
  const ProfileFolders& profile = options.folders;
  // The downloads folder is not part of the log line; a test finds it in `folders`.
  log_->push_back("CreateEnvironment " + profile.data + " " + profile.cache);
  // Recorded before the failure check, so failed attempts have entries in `folders` and `rules`
  // too.
  folders.push_back(profile);
  rules.push_back(options.rules);
  if (Failed(create_environment_result)) {
    // This failure adds a second log entry with the code, for example "CreateEnvironment failed
    // 0x80070002" for kFileNotFound.
    log_->push_back("CreateEnvironment failed " + Hex(create_environment_result));
    return create_environment_result;
  }
  pending_.push_back(std::move(done));
  return kOk;
}

std::shared_ptr<FakeEnvironment> FakeBackend::CompleteEnvironment(ResultCode result,
                                                                  bool with_environment) {
  if (pending_.empty()) {
    return nullptr;
  }
  // As with controllers, the entry leaves the queue first, so a completion that retries by
  // creating another environment queues behind the remaining ones.
  auto done = std::move(pending_.front());
  pending_.erase(pending_.begin());
  std::shared_ptr<FakeEnvironment> environment;
  if (!Failed(result) && with_environment) {
    // The environment shares the backend's log by pointer, so it can go on logging even if it
    // outlives the backend.
    environment = std::make_shared<FakeEnvironment>(log_);
  }
  done(result, environment);
  return environment;
}

}  // namespace tilvesen::browser::fake
