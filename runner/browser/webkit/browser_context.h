// The engine's shared state for one profile: its website data manager (data and cache folders)
// and a sandboxed web context whose web processes refuse, before the request, every document the
// request rules do not allow (web_process/request_guard.cc). Pages built on it hear of each
// refusal.
//
// Works around WebKitGTK's navigation decision naming no frame: only the web process can tell a
// top document's request from a frame's before it leaves. Can shrink to the decision alone when
// the engine's navigation action says which frame navigates.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "browser/browser_types.h"
#include "browser/webkit/download_saver.h"
#include "browser/webkit/request_refusal.h"
#include "engine/gobject_ptr.h"

namespace tilvesen::browser {

// The request guard's file in the web-process folder.
inline constexpr char kRequestGuardFile[] = "libtilvesen-request-guard.so";

class BrowserContext {
 public:
  using RefusalListener = std::function<void(const request_refusal::Refused&)>;

  // `web_process_folder` holds the request guard; it is used only with rules.
  BrowserContext(const EnvironmentOptions& options, const std::string& web_process_folder);
  ~BrowserContext();
  BrowserContext(const BrowserContext&) = delete;
  BrowserContext& operator=(const BrowserContext&) = delete;

  WebKitWebsiteDataManager* website_data_manager() const { return manager_.get(); }
  DownloadSaver& downloads() { return *downloads_; }

  // New rules for the web processes running and those still to start (with rules only).
  void SetRules(const RequestRules& rules);

  // Whether pages with `options` can be made on this context: the same folders, and rules if and
  // only if they come with rules.
  bool Serves(const EnvironmentOptions& options) const;

  // A view of this context with its own content manager (one per view, so that a page's script
  // handler serves that page only).
  struct View {
    engine::GObjectPtr<WebKitUserContentManager> content;
    engine::GObjectPtr<WebKitWebView> view;
  };
  // Starts the web process of the next view taken, with nothing loaded and nothing requested:
  // its start, the longest part of a first page's, then overlaps whatever comes before that page.
  void PrepareView();
  // The prepared view if there is one, else a new one.
  View TakeView();

  // Checks the spelling of what is typed into the pages in `language` (spell_checking.h).
  void SetSpellCheckingLanguage(const std::string& language);

  // Clears the HTTP disk cache and nothing else; `done` follows later unless this fails. A context
  // whose cache folder held no disk cache when it was made has nothing to clear until one of its
  // views (those it listens to) loads something, or until its first clear.
  ResultCode ClearDiskCache(std::function<void(ResultCode)> done);

  // The view's refusals go to `listener` until it is removed.
  void Listen(WebKitWebView* view, RefusalListener listener);
  void StopListening(WebKitWebView* view);

 private:
  static void OnRefusedRequest(WebKitURISchemeRequest* request, gpointer self);
  static void OnViewLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static gboolean OnSpellCheckingIdle(gpointer self);
  static gboolean OnPreparedViewDecision(WebKitWebView* view, WebKitPolicyDecision* decision,
                                         WebKitPolicyDecisionType type, gpointer self);
  View NewView();

  engine::GObjectPtr<WebKitWebsiteDataManager> manager_;
  engine::GObjectPtr<WebKitWebContext> context_;
  std::unique_ptr<DownloadSaver> downloads_;
  std::optional<RequestRules> rules_;
  ProfileFolders folders_;
  std::optional<View> prepared_;
  std::map<WebKitWebView*, RefusalListener> listeners_;
  bool disk_cache_absent_ = false;
  // Loading a dictionary takes the window's thread for up to 0.2 s (Turkish): not before the first
  // page has loaded, so that it never delays a start.
  std::optional<std::string> spell_checking_language_;
  bool page_loaded_ = false;
  guint spell_checking_idle_ = 0;
};

}  // namespace tilvesen::browser
