// Values and event arguments of the browser layer. The numbers are those
// WebView2 publishes, so the host and the app classify them unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tilvesen::browser {

// HRESULT-shaped result: the top bit marks a failure.
using ResultCode = uint32_t;
inline constexpr ResultCode kOk = 0x00000000;
inline constexpr ResultCode kFail = 0x80004005;          // E_FAIL
inline constexpr ResultCode kNotImplemented = 0x80004001;  // E_NOTIMPL
inline constexpr ResultCode kFileNotFound = 0x80070002;  // no browser engine installed
inline constexpr bool Failed(ResultCode code) { return (code & 0x80000000u) != 0; }

struct Color {
  uint8_t a = 255;
  uint8_t r = 255;
  uint8_t g = 255;
  uint8_t b = 255;
  friend bool operator==(const Color&, const Color&) = default;
};

// The find bar's texts, in the app's language; `match_count` holds "{count}".
struct FindBarTexts {
  std::string placeholder;
  std::string match_count;
  std::string no_matches;
  std::string previous;
  std::string next;
  std::string close;
  friend bool operator==(const FindBarTexts&, const FindBarTexts&) = default;
};

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

enum class WebErrorStatus : int32_t {
  Unknown = 0,
  CertificateCommonNameIsIncorrect = 1,
  CertificateExpired = 2,
  ClientCertificateContainsErrors = 3,
  CertificateRevoked = 4,
  CertificateIsInvalid = 5,
  ServerUnreachable = 6,
  Timeout = 7,
  ErrorHttpInvalidServerResponse = 8,
  ConnectionAborted = 9,
  ConnectionReset = 10,
  Disconnected = 11,
  CannotConnect = 12,
  HostNameNotResolved = 13,
  OperationCanceled = 14,
  RedirectFailed = 15,
  UnexpectedError = 16,
  ValidAuthenticationCredentialsRequired = 17,
  ValidProxyAuthenticationRequired = 18,
};

enum class ProcessFailedKind : int32_t {
  BrowserProcessExited = 0,
  RenderProcessExited = 1,
  RenderProcessUnresponsive = 2,
  FrameRenderProcessExited = 3,
  UtilityProcessExited = 4,
  SandboxHelperProcessExited = 5,
  GpuProcessExited = 6,
  PpapiPluginProcessExited = 7,
  PpapiBrokerProcessExited = 8,
  UnknownProcessExited = 9,
};

enum class PermissionKind : int32_t {
  UnknownPermission = 0,
  Microphone = 1,
  Camera = 2,
  Geolocation = 3,
  Notifications = 4,
  OtherSensors = 5,
  ClipboardRead = 6,
};

enum class PermissionState : int32_t {
  Default = 0,
  Allow = 1,
  Deny = 2,
};

enum class MoveFocusReason : int32_t {
  Programmatic = 0,
  Next = 1,
  Previous = 2,
};

// Event arguments. Fields a handler may write are marked.

struct NavigationStartingArgs {
  std::string uri;
  bool cancel = false;  // written by handlers
};

struct NewWindowRequestedArgs {
  std::string uri;
  bool handled = false;  // written by handlers; no second window is opened either way
};

struct PermissionRequestedArgs {
  std::string uri;  // the requesting page
  PermissionKind kind = PermissionKind::UnknownPermission;
  PermissionState state = PermissionState::Default;  // written by handlers; Default denies
};

struct WebMessageReceivedArgs {
  std::string source;  // URI of the top-level document that posted
  std::string json;    // the posted value as JSON text
};

struct ProcessFailedArgs {
  ProcessFailedKind kind = ProcessFailedKind::RenderProcessExited;
};

struct DownloadCompletedArgs {
  std::string file_name;    // as saved in the downloads folder
  std::string folder_name;  // the downloads folder's name as the desktop shows it
  bool saved = false;       // false: the download failed and nothing was kept
};

struct MoveFocusRequestedArgs {
  MoveFocusReason reason = MoveFocusReason::Next;
  bool handled = false;  // written by handlers
};

// Where a browser profile keeps its data; an empty path leaves the choice to
// the engine.
struct ProfileFolders {
  std::string data;
  std::string cache;
  std::string downloads;  // empty: the desktop's downloads folder
  friend bool operator==(const ProfileFolders&, const ProfileFolders&) = default;
};

// The hosts whose documents may be requested: top documents from `main_hosts`, frame documents
// from `frame_hosts`, as the host's URL rules read them. Every other document request is refused
// before it leaves, and the delegate hears of it (browser.h).
struct RequestRules {
  std::vector<std::string> main_hosts;
  std::vector<std::string> frame_hosts;
  friend bool operator==(const RequestRules&, const RequestRules&) = default;
};

struct EnvironmentOptions {
  ProfileFolders folders;
  // Without rules nothing is refused before its request; the delegate's verdicts still apply.
  std::optional<RequestRules> rules;
};

}  // namespace tilvesen::browser
