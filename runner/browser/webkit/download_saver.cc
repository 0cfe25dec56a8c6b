#include "browser/webkit/download_saver.h"

#include <glib/gstdio.h>
#include <sys/stat.h>

#include <utility>

#include "browser/webkit/download_folder.h"
#include "browser/webkit/download_name.h"

namespace tilvesen::browser {
namespace {

constexpr char kSavingKey[] = "tilvesen-download-saving";
// The engine writes a download under its destination's name with this added and renames it at
// the end, replacing whatever had that name (or keeping it as a "~" backup): a destination whose
// working name is taken is not chosen.
constexpr char kEngineWorkingSuffix[] = ".wkdownload";

std::string Text(const char* text) { return text != nullptr ? text : ""; }

std::string MimeType(WebKitDownload* download) {
  WebKitURIResponse* response = webkit_download_get_response(download);
  return response != nullptr ? Text(webkit_uri_response_get_mime_type(response)) : "";
}

}  // namespace

struct DownloadSaver::Saving {
  DownloadSaver* saver;
  engine::AliveGuard::Token alive;
  std::string path;  // the reserved file, once there is one
  std::string name;
  std::string folder;
  bool told = false;
};

DownloadSaver::DownloadSaver(WebKitWebContext* context, std::string folder)
    : context_(engine::RefObject(context)), folder_(std::move(folder)) {
  started_ = g_signal_connect(context, "download-started", G_CALLBACK(OnStarted), this);
}

DownloadSaver::~DownloadSaver() { g_signal_handler_disconnect(context_.get(), started_); }

void DownloadSaver::Listen(WebKitWebView* view, Listener listener) {
  listeners_[view] = std::move(listener);
}

void DownloadSaver::StopListening(WebKitWebView* view) { listeners_.erase(view); }

void DownloadSaver::OnStarted(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  auto* self = static_cast<DownloadSaver*>(data);
  auto* saving = new Saving{self, self->alive_.token(), {}, {}, {}, false};
  g_object_set_data_full(G_OBJECT(download), kSavingKey, saving,
                         [](gpointer p) { delete static_cast<Saving*>(p); });
  g_signal_connect(download, "decide-destination", G_CALLBACK(OnDecideDestination), saving);
  g_signal_connect(download, "failed", G_CALLBACK(OnFailed), saving);
  g_signal_connect(download, "finished", G_CALLBACK(OnFinished), saving);
}

// Handled in every case: the engine's own choice would take the suggested name as it is.
gboolean DownloadSaver::OnDecideDestination(WebKitDownload* download, const char* suggested,
                                            gpointer data) {
  auto* saving = static_cast<Saving*>(data);
  WebKitURIRequest* request = webkit_download_get_request(download);
  saving->name =
      DownloadNameFor(request != nullptr ? Text(webkit_uri_request_get_uri(request)) : "",
                      Text(suggested), MimeType(download));
  if (!saving->alive) {
    webkit_download_cancel(download);
    return TRUE;
  }
  saving->folder = saving->saver->Folder();
  const auto path = ReserveDownloadFile(saving->folder, saving->name, kEngineWorkingSuffix);
  if (!path) {
    webkit_download_cancel(download);
    return TRUE;
  }
  saving->path = *path;
  saving->name = saving->path.substr(saving->path.rfind('/') + 1);
  // The reserved, empty file is ours to replace.
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, path->c_str());
  return TRUE;
}

void DownloadSaver::OnFailed(WebKitDownload* download, GError*, gpointer data) {
  auto* saving = static_cast<Saving*>(data);
  if (!saving->path.empty()) {
    g_unlink(saving->path.c_str());
    saving->path.clear();
  }
  if (saving->name.empty()) {
    saving->name = SafeDownloadName("", MimeType(download));
  }
  if (saving->alive && !saving->told) {
    saving->told = true;
    saving->saver->Tell(download, *saving, false);
  }
}

// Also follows a failure.
void DownloadSaver::OnFinished(WebKitDownload* download, gpointer data) {
  auto* saving = static_cast<Saving*>(data);
  if (saving->told || saving->path.empty()) {
    return;
  }
  // Whatever mode the engine gave it, a downloaded file never runs by a click.
  g_chmod(saving->path.c_str(), 0644);
  if (saving->alive) {
    saving->told = true;
    saving->saver->Tell(download, *saving, true);
  }
}

void DownloadSaver::Tell(WebKitDownload* download, const Saving& saving, bool saved) {
  const auto it = listeners_.find(webkit_download_get_web_view(download));
  if (it == listeners_.end()) {
    return;
  }
  gchar* shown = g_filename_display_basename((!saving.folder.empty() ? saving.folder : Folder()).c_str());
  const DownloadCompletedArgs completed{saving.name, shown, saved};
  g_free(shown);
  const Listener listener = it->second;
  listener(completed);
}

std::string DownloadSaver::Folder() const { return folder_.empty() ? DownloadsFolder() : folder_; }

}  // namespace tilvesen::browser
