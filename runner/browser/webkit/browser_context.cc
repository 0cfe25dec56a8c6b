#include "browser/webkit/browser_context.h"

#include <stdlib.h>

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "browser/webkit/spell_checking.h"
#include "browser/webkit/view_accessible.h"

namespace tilvesen::browser {

using engine::GObjectPtr;
using engine::RefObject;

namespace {

// Where the engine keeps its HTTP disk cache inside a profile's cache folder.
constexpr char kDiskCacheFolder[] = "WebKitCache";

// What a prepared view is asked to load so that its web process starts: refused by the view's own
// decision before it is requested, and an address of this context's own refusal scheme, which
// never leaves the machine, should anything ever let it through.
constexpr char kPreparingAddress[] = "tilvesen-refused:prepare";
static_assert(std::string_view(kPreparingAddress).starts_with(request_refusal::kScheme));

GVariant* StringList(const std::vector<std::string>& items) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("as"));
  for (const auto& item : items) {
    g_variant_builder_add(&builder, "s", item.c_str());
  }
  return g_variant_builder_end(&builder);
}

// What the request guard reads: "(asas)", the main hosts and the frame hosts.
GVariant* RulesVariant(const RequestRules& rules) {
  return g_variant_new("(@as@as)", StringList(rules.main_hosts), StringList(rules.frame_hosts));
}

// The web process sees the real folder: a symbolic link on the way is not mounted into its
// sandbox.
std::string RealPath(const std::string& path) {
  std::unique_ptr<char, decltype(&free)> real(realpath(path.c_str(), nullptr), &free);
  return real ? std::string(real.get()) : path;
}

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

ResultCode BrowserContext::ClearDiskCache(std::function<void(ResultCode)> done) {
  if (std::exchange(disk_cache_absent_, false)) {
    // Nothing to clear, and no round trip to a network process that is only starting.
    g_idle_add_once(
        [](gpointer data) {
          std::unique_ptr<std::function<void(ResultCode)>> finished(
              static_cast<std::function<void(ResultCode)>*>(data));
          (*finished)(kOk);
        },
        new std::function<void(ResultCode)>(std::move(done)));
    return kOk;
  }
  WebKitWebsiteDataManager* manager = manager_.get();
  auto* call = new ClearCacheCall{RefObject(manager), std::move(done)};
  webkit_website_data_manager_clear(manager, WEBKIT_WEBSITE_DATA_DISK_CACHE, 0, nullptr,
                                    OnCacheCleared, call);
  return kOk;
}

BrowserContext::BrowserContext(const EnvironmentOptions& options,
                               const std::string& web_process_folder)
    : folders_(options.folders) {
  const char* data = options.folders.data.empty() ? nullptr : options.folders.data.c_str();
  const char* cache = options.folders.cache.empty() ? nullptr : options.folders.cache.c_str();
  // Classic scrollbars, as the browser of the Windows edition draws them. The engine follows
  // GTK's overlay-scrolling setting, and its overlay scrollbar fades in and out for seconds
  // after every load, repainting at the display's rate: a core's worth of work in software.
  g_object_set(gtk_settings_get_default(), "gtk-overlay-scrolling", FALSE, nullptr);
  // Known before the network process can make the engine's disk cache folder.
  if (cache != nullptr) {
    g_autofree char* disk_cache = g_build_filename(cache, kDiskCacheFolder, nullptr);
    disk_cache_absent_ = !g_file_test(disk_cache, G_FILE_TEST_EXISTS);
  }
  // A folder left to the engine is its default one.
  manager_.reset(webkit_website_data_manager_new("base-data-directory", data,
                                                 "base-cache-directory", cache, nullptr));
  context_.reset(webkit_web_context_new_with_website_data_manager(manager_.get()));
  // Before the first web process: this engine sandboxes its web processes only when asked.
  webkit_web_context_set_sandbox_enabled(context_.get(), TRUE);
  downloads_ = std::make_unique<DownloadSaver>(context_.get(), options.folders.downloads);
  webkit_web_context_register_uri_scheme(context_.get(), request_refusal::kScheme, OnRefusedRequest,
                                         this, nullptr);
  if (options.rules) {
    const std::string folder = RealPath(web_process_folder);
    // Before the first web process starts; a folder outside its sandbox is silently not loaded.
    webkit_web_context_add_path_to_sandbox(context_.get(), folder.c_str(), TRUE);
    webkit_web_context_set_web_extensions_directory(context_.get(), folder.c_str());
    rules_ = options.rules;
    webkit_web_context_set_web_extensions_initialization_user_data(context_.get(),
                                                                   RulesVariant(*rules_));
  }
}

void BrowserContext::SetRules(const RequestRules& rules) {
  if (!rules_ || *rules_ == rules) {
    return;
  }
  rules_ = rules;
  webkit_web_context_set_web_extensions_initialization_user_data(context_.get(),
                                                                 RulesVariant(rules));
  webkit_web_context_send_message_to_all_extensions(
      context_.get(), webkit_user_message_new(request_refusal::kRulesMessage, RulesVariant(rules)));
}

bool BrowserContext::Serves(const EnvironmentOptions& options) const {
  return options.folders == folders_ && options.rules.has_value() == rules_.has_value();
}

BrowserContext::View BrowserContext::NewView() {
  View made;
  made.content.reset(webkit_user_content_manager_new());
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(),
                                            "user-content-manager", made.content.get(), nullptr));
  ViewAccessibleFollowWidget(GTK_WIDGET(view));
  made.view.reset(WEBKIT_WEB_VIEW(g_object_ref_sink(view)));
  return made;
}

void BrowserContext::PrepareView() {
  if (prepared_) {
    return;
  }
  prepared_ = NewView();
  WebKitWebView* view = prepared_->view.get();
  // Connected first, so it decides before the handlers of the page that takes the view.
  g_signal_connect(view, "decide-policy", G_CALLBACK(OnPreparedViewDecision), nullptr);
  // The engine starts a view's web process for its first load, and not before.
  webkit_web_view_load_uri(view, kPreparingAddress);
}

gboolean BrowserContext::OnPreparedViewDecision(WebKitWebView* view, WebKitPolicyDecision* decision,
                                                WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    return FALSE;
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri == nullptr || std::string_view(uri) != kPreparingAddress) {
    return FALSE;
  }
  // Its one use is over: the page's own decisions take every later one.
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(OnPreparedViewDecision),
                                       nullptr);
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

BrowserContext::View BrowserContext::TakeView() {
  if (prepared_) {
    View taken = std::move(*prepared_);
    prepared_.reset();
    return taken;
  }
  return NewView();
}

void BrowserContext::SetSpellCheckingLanguage(const std::string& language) {
  spell_checking_language_ = language;
  if (page_loaded_) {
    if (spell_checking_idle_ != 0) {
      g_source_remove(spell_checking_idle_);
    }
    OnSpellCheckingIdle(this);
  }
}

gboolean BrowserContext::OnSpellCheckingIdle(gpointer data) {
  auto* self = static_cast<BrowserContext*>(data);
  self->spell_checking_idle_ = 0;
  if (self->spell_checking_language_) {
    CheckSpellingWith(self->context_.get(), SpellCheckingDictionaryFor(*self->spell_checking_language_));
  }
  return G_SOURCE_REMOVE;
}

BrowserContext::~BrowserContext() {
  if (spell_checking_idle_ != 0) {
    g_source_remove(spell_checking_idle_);
  }
  listeners_.clear();
}

void BrowserContext::Listen(WebKitWebView* view, RefusalListener listener) {
  if (listeners_.find(view) == listeners_.end()) {
    g_signal_connect(view, "load-changed", G_CALLBACK(OnViewLoadChanged), this);
  }
  listeners_[view] = std::move(listener);
}

void BrowserContext::StopListening(WebKitWebView* view) {
  if (listeners_.erase(view) != 0) {
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(OnViewLoadChanged),
                                         this);
  }
}

// Whatever a view loads may go into the disk cache.
void BrowserContext::OnViewLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<BrowserContext*>(data);
  self->disk_cache_absent_ = false;
  if (event == WEBKIT_LOAD_FINISHED && !self->page_loaded_) {
    self->page_loaded_ = true;
    // After the page's first frames.
    if (self->spell_checking_language_) {
      self->spell_checking_idle_ = g_idle_add_full(G_PRIORITY_LOW, OnSpellCheckingIdle, self, nullptr);
    }
  }
}

void BrowserContext::OnRefusedRequest(WebKitURISchemeRequest* request, gpointer data) {
  auto* self = static_cast<BrowserContext*>(data);
  GObjectPtr<WebKitURISchemeRequest> held(RefObject(request));
  const auto refused = request_refusal::Decode(webkit_uri_scheme_request_get_uri(request));
  const auto it = self->listeners_.find(webkit_uri_scheme_request_get_web_view(request));
  // The page hears of it before the failure the engine reports for it.
  if (refused && it != self->listeners_.end()) {
    const RefusalListener listener = it->second;
    listener(*refused);
  }
  // Failing it keeps the old page; nothing has left the machine.
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "Refused");
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

}  // namespace tilvesen::browser
