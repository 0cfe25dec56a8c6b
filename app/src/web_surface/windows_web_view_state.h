#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/alive_guard.h"
#include "engine/binary_messenger.h"
#include "engine/encodable_value.h"
#include "engine/method_channel.h"
#include "engine/task.h"
#include "l10n/app_localizations.h"
#include "src/core/app_theme.h"
#include "src/web_surface/page_bridge.h"
#include "src/core/app_preferences.h"
#include "src/core/url_launcher.h"
#include "src/web_surface/web_surface.h"

namespace tilvesen {

// The app's side of the embedded browser on "com.tessaro.tilvesen/windows_web_view": asks the runner
// to create the browser, turns its events into WebSurfaceCallbacks, answers the page bridge, keeps
// the browser's appearance in step with the app's theme and carries the home screen's commands.
// (The name is the one the Windows edition gives it; on Linux the runner's WebKitGTK browser
// stands behind the same channel.)
class WindowsWebViewState final : public WebSurfaceController {
 public:
  static constexpr char kChannel[] = "com.tessaro.tilvesen/windows_web_view";
  static constexpr int64_t kDarkBackground = 0xFF0A1228;
  static constexpr int64_t kLightBackground = 0xFFFFFFFF;

  // What the state reads from around it, each at the moment of use.
  struct Environment {
    engine::BinaryMessenger& messenger;
    AppPreferences& preferences;
    UrlLauncher& launcher;
    std::function<Brightness()> brightness;
    std::function<const AppLocalizations&()> localizations;
  };

  WindowsWebViewState(Environment environment, WebSurfaceCallbacks callbacks);
  // Detaches; work still waiting finds the state gone and does nothing.
  ~WindowsWebViewState() override;
  WindowsWebViewState(const WindowsWebViewState&) = delete;
  WindowsWebViewState& operator=(const WindowsWebViewState&) = delete;

  // The callbacks of the latest view description; read whenever an event is reported.
  void setCallbacks(WebSurfaceCallbacks callbacks) { _callbacks = std::move(callbacks); }
  // Where "googleSignIn" goes; unset, it answers null.
  void setGoogleSignIn(PageBridge::SignIn signIn);

  // Registers the handler for the runner's events / removes it. Sends nothing.
  void attach();
  void detach();
  bool attached() const { return _attached; }
  // Sends "create" once; the view calls it after its first frame was drawn.
  void create();
  bool created() const { return _created; }
  // The theme may have changed: sends "setAppearance" when the brightness differs from the last sent.
  void applyAppearance();
  // The language may have changed: sends the find bar's texts ("setFindBarTexts") and the language
  // itself ("setLanguage", for spell checking) once created and whenever it differs from the last sent.
  void applyTexts();

  // WebSurfaceController
  engine::Task<void> load(std::string url) override;
  engine::Task<void> goBack() override;
  engine::Task<bool> canGoBack() override;
  engine::Task<void> setCovered(bool covered) override;
  engine::Task<bool> announce(std::string text) override;

  // Raises the app's window ("activate"); every failure is ignored.
  static engine::Task<void> activateWindow(engine::BinaryMessenger& messenger);

 private:
  engine::Task<void> _create();
  void _onNativeCall(const engine::MethodCall& call, const engine::MethodResult& result);
  void _onLoadFinished(const engine::EncodableMap& arguments);
  void _onDownloadFinished(const engine::EncodableMap& arguments);
  engine::Task<void> _openOnDevice(std::string url);
  engine::Task<void> _onWebMessage(std::string json);
  // The runner's answer, or null for any failure.
  // Arguments are named locals moved in: GCC 12 destroys temporaries inside co_await twice.
  engine::Task<engine::EncodableValue> _invoke(const char* method, engine::EncodableValue arguments);
  void _reportFailure(const LoadError& error);
  bool _onScreen() const { return _attached; }

  Environment _environment;
  WebSurfaceCallbacks _callbacks;
  engine::MethodChannel _channel;
  PageBridge _bridge;
  bool _attached = false;
  bool _createStarted = false;
  bool _created = false;
  std::optional<Brightness> _brightness;
  std::string _textsLanguage;
  // Cleared when the state goes: suspended work checks it after every wait.
  engine::AliveGuard _alive;
};

}  // namespace tilvesen
