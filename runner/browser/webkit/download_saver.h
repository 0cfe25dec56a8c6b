// Saves the web context's downloads in the downloads folder, each under a safe name of its own that
// is reserved before the engine writes (download_name.h, download_folder.h), and tells the page
// that started one when it finishes or fails.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <string>

#include "browser/browser_types.h"
#include "engine/alive_guard.h"
#include "engine/gobject_ptr.h"

namespace tilvesen::browser {

class DownloadSaver {
 public:
  using Listener = std::function<void(const DownloadCompletedArgs& completed)>;

  // `folder` empty: the desktop's downloads folder, looked up for each download.
  DownloadSaver(WebKitWebContext* context, std::string folder);
  ~DownloadSaver();
  DownloadSaver(const DownloadSaver&) = delete;
  DownloadSaver& operator=(const DownloadSaver&) = delete;

  void Listen(WebKitWebView* view, Listener listener);
  void StopListening(WebKitWebView* view);

 private:
  struct Saving;

  static void OnStarted(WebKitWebContext*, WebKitDownload* download, gpointer self);
  static gboolean OnDecideDestination(WebKitDownload* download, const char* suggested,
                                      gpointer saving);
  static void OnFailed(WebKitDownload* download, GError* error, gpointer saving);
  static void OnFinished(WebKitDownload* download, gpointer saving);

  void Tell(WebKitDownload* download, const Saving& saving, bool saved);
  std::string Folder() const;

  engine::GObjectPtr<WebKitWebContext> context_;
  std::string folder_;
  gulong started_ = 0;
  std::map<WebKitWebView*, Listener> listeners_;
  // Alive as long as the saver: each download's handlers reach the saver only while it is.
  engine::AliveGuard alive_;
};

}  // namespace tilvesen::browser
