#include "src/update/update_check.h"

#include <utility>

#include "engine/gobject_ptr.h"
#include "l10n/app_localizations.h"
#include "src/core/tilvesen_app.h"
#include "src/update/minimum_version.h"
#include "src/update/update_dialog.h"
#include "src/core/url_launcher.h"

namespace tilvesen {

// The home screen's layer, watched without keeping it alive.
class UpdateCheck::Screen {
 public:
  explicit Screen(GtkOverlay* context) { g_weak_ref_init(&_context, context); }
  ~Screen() { g_weak_ref_clear(&_context); }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // The layer, while it is still in a window; null otherwise.
  GtkOverlay* onScreen() {
    const engine::GObjectPtr<GtkOverlay> context(static_cast<GtkOverlay*>(g_weak_ref_get(&_context)));
    if (!context) {
      return nullptr;
    }
    // The window holds the layer while it is in one; this reference is only for the question.
    const bool shown = gtk_widget_is_toplevel(gtk_widget_get_toplevel(GTK_WIDGET(context.get())));
    return shown ? context.get() : nullptr;
  }

 private:
  GWeakRef _context;
};

namespace {

// Sets the flag back when the run ends, however it ends.
class RunningFlag {
 public:
  explicit RunningFlag(bool& flag) : _flag(flag) { _flag = true; }
  ~RunningFlag() { _flag = false; }
  RunningFlag(const RunningFlag&) = delete;
  RunningFlag& operator=(const RunningFlag&) = delete;

 private:
  bool& _flag;
};

// A rebuild listener of the root for as long as it is held.
class RebuildListener {
 public:
  RebuildListener(TilvesenApp& root, std::function<void()> listener)
      : _root(root), _id(root.addRebuildListener(std::move(listener))) {}
  ~RebuildListener() { _root.removeRebuildListener(_id); }
  RebuildListener(const RebuildListener&) = delete;
  RebuildListener& operator=(const RebuildListener&) = delete;

 private:
  TilvesenApp& _root;
  int _id;
};

engine::Task<void> prompt(const UpdateCheck::PromptCallback& onPrompt, bool covered) {
  if (onPrompt) {
    co_await onPrompt(covered);
  }
}

}  // namespace

UpdateCheck::UpdateCheck(TilvesenApp& root, UrlLauncher& launcher, ManifestClient client, std::string currentVersion)
    : _root(root), _launcher(launcher), _client(std::move(client)), _current(std::move(currentVersion)) {}

bool UpdateCheck::isRequired(std::string_view current, const std::optional<std::string>& minimum,
                             std::string_view offered) {
  return minimum.has_value() && compareVersions(current, *minimum) < 0 && compareVersions(offered, *minimum) >= 0;
}

engine::Task<std::optional<std::string>> UpdateCheck::fetchMinimumVersion() const {
  try {
    const ManifestClient::Response response = co_await _client.get(std::string(MinimumVersion::manifestPath));
    if (response.status != 200) {
      co_return std::nullopt;
    }
    co_return MinimumVersion::fromJson(response.body);
  } catch (...) {
    co_return std::nullopt;
  }
}

engine::Task<std::optional<WindowsRelease>> UpdateCheck::fetchWindowsRelease() const {
  const ManifestClient::Response response = co_await _client.get(std::string(platform::kUpdateEdition.releasePath));
  if (response.status != 200) {
    co_return std::nullopt;
  }
  co_return WindowsRelease::fromJson(response.body);
}

engine::Task<std::optional<UpdateCheck::Offer>> UpdateCheck::_findWindows(const std::string& current) {
  std::optional<WindowsRelease> release = co_await fetchWindowsRelease();
  if (!release || compareVersions(release->version, current) <= 0) {
    co_return std::nullopt;
  }
  co_return Offer{std::move(release->version), std::move(release->downloadUrl)};
}

engine::Task<void> UpdateCheck::run(GtkOverlay* context, PromptCallback onPrompt) {
  if (_running) {
    co_return;
  }
  RunningFlag running(_running);
  Screen screen(context);
  try {
    const std::string current = _current;
    const std::optional<std::string> minimum = co_await fetchMinimumVersion();
    const bool below = minimum && compareVersions(current, *minimum) < 0;
    if (_declined && !below) {
      co_return;
    }
    const std::optional<Offer> offer = co_await _findWindows(current);
    if (!offer || screen.onScreen() == nullptr) {
      co_return;
    }
    if (isRequired(current, minimum, offer->version)) {
      co_await _insist(screen, *offer, onPrompt);
    } else if (!_declined) {
      co_await _suggest(screen, *offer, onPrompt);
    }
  } catch (...) {
    // A failed check shows nothing.
  }
}

engine::Task<void> UpdateCheck::_suggest(Screen& screen, const Offer& offer, const PromptCallback& onPrompt) {
  co_await prompt(onPrompt, true);
  std::optional<bool> answer;
  bool failed = false;
  if (GtkOverlay* context = screen.onScreen()) {
    try {
      const AppLocalizations& texts = _root.localizations();
      UpdateDialog dialog{std::string(texts.updateSuggestionTitle()), texts.updateSuggestionMessage(offer.version, _current),
                          std::string(texts.updateSuggestionConfirm()),
                          std::string(texts.updateSuggestionLater()), {}};
      UpdateDialog::Shown shown = UpdateDialog::show(context, std::move(dialog), /*barrierDismissible=*/true);
      answer = co_await shown.closed();
    } catch (...) {
      failed = true;
    }
  }
  if (answer != true) {
    _declined = true;
  }
  co_await prompt(onPrompt, false);
  if (failed || answer != true) {
    co_return;
  }
  co_await _download(offer.downloadUrl);
}

engine::Task<void> UpdateCheck::_insist(Screen& screen, const Offer& offer, const PromptCallback& onPrompt) {
  co_await prompt(onPrompt, true);
  GtkOverlay* context = screen.onScreen();
  if (context == nullptr) {
    co_return;
  }
  const AppLocalizations& texts = _root.localizations();
  auto press = [this, alive = _alive.token(), url = offer.downloadUrl] {
    // One download request at a time; the button works again once it has finished. The dialog may
    // outlive the check; then the button does nothing.
    if (!alive || _downloading) {
      return;
    }
    _downloading = true;
    _downloads.Spawn(_download(url));
  };
  UpdateDialog dialog{std::string(texts.updateRequiredTitle()), texts.updateRequiredMessage(_current),
                      std::string(texts.updateRequiredConfirm()), std::nullopt, press};
  UpdateDialog::Shown shown = UpdateDialog::show(context, std::move(dialog), /*barrierDismissible=*/false);
  // The requirement speaks the app's language for as long as it shows.
  RebuildListener language(_root, [this, &shown] {
    const AppLocalizations& now = _root.localizations();
    shown.retitle(std::string(now.updateRequiredTitle()), now.updateRequiredMessage(_current),
                  std::string(now.updateRequiredConfirm()), std::nullopt);
  });
  // Nothing in the app closes it; this ends only when the view goes.
  co_await shown.closed();
}

engine::Task<void> UpdateCheck::_download(std::string url) {
  try {
    // Whether the desktop could open it changes nothing here.
    (void)co_await _launcher.launch(std::move(url));
  } catch (...) {
  }
  _downloading = false;
}

}  // namespace tilvesen
