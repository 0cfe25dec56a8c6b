#include "browser/webkit/browser_context.h"

#include <stdlib.h>

#include <memory>
#include <utility>
#include <vector>

#include "browser/webkit/spell_checking.h"

namespace tilvesen::browser {

using engine::GObjectPtr;
using engine::RefObject;

namespace {

// Where the engine keeps its HTTP disk cache inside a profile's cache folder.
constexpr char kDiskCacheFolder[] = "WebKitCache";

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
                               const std::string& web_process_folder) {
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
