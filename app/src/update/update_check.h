#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>

#include "engine/alive_guard.h"
#include "engine/task.h"
#include "src/core/package_info.h"
#include "src/update/manifest_client.h"
#include "src/update/versions.h"
#include "src/update/windows_release.h"

namespace tilvesen {

class TilvesenApp;
class UrlLauncher;

// Tells the user about a newer version, or insists when the running one is no longer supported.
// The owner keeps it (and the launcher) alive while a `run` is under way, and destroys a pending
// run before the check.
class UpdateCheck {
 public:
  // Awaited with true before a prompt shows and with false after a suggestion closed.
  using PromptCallback = std::function<engine::Task<void>(bool covered)>;

  // Texts come from `root` in its language at the time; downloads open through `launcher`.
  UpdateCheck(TilvesenApp& root, UrlLauncher& launcher, ManifestClient client = ManifestClient(),
              std::string currentVersion = PackageInfo::current().version);
  UpdateCheck(const UpdateCheck&) = delete;
  UpdateCheck& operator=(const UpdateCheck&) = delete;

  // `context` is the layer the prompt is drawn in. Completes when the check and any prompt are over; never fails.
  engine::Task<void> run(GtkOverlay* context, PromptCallback onPrompt);

  // The lowest supported version, or none on any failure.
  engine::Task<std::optional<std::string>> fetchMinimumVersion() const;
  // The offered release, or none for another status or an unusable manifest. Throws ManifestError
  // when the manifest could not be fetched.
  engine::Task<std::optional<WindowsRelease>> fetchWindowsRelease() const;

  // Insist only when a minimum is known, the running version is older than it and the offer reaches
  // it; an offer that would not reach the minimum is only suggested.
  static bool isRequired(std::string_view current, const std::optional<std::string>& minimum,
                         std::string_view offered);

 private:
  struct Offer {
    std::string version;
    std::string downloadUrl;
  };
  class Screen;

  engine::Task<std::optional<Offer>> _findWindows(const std::string& current);
  engine::Task<void> _suggest(Screen& screen, const Offer& offer, const PromptCallback& onPrompt);
  engine::Task<void> _insist(Screen& screen, const Offer& offer, const PromptCallback& onPrompt);
  engine::Task<void> _download(std::string url);

  TilvesenApp& _root;
  UrlLauncher& _launcher;
  ManifestClient _client;
  std::string _current;
  bool _declined = false;
  bool _running = false;
  bool _downloading = false;
  // What a dialog's button holds to know that the check is still there.
  engine::AliveGuard _alive;
  // Declared last: pending downloads go before anything they use.
  engine::TaskScope _downloads;
};

}  // namespace tilvesen
