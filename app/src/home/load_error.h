#pragma once

#include <optional>
#include <string>

namespace tilvesen {

// Why the website could not be shown. The order is fixed: texts and icons are keyed by it.
enum class LoadErrorKind {
  offline,
  connectionLost,
  hostLookup,
  timeout,
  cannotConnect,
  secureConnection,
  notFound,
  serverError,
  serverBusy,
  crashed,
  webViewMissing,
  webViewOutdated,
  unexpected,
};

inline constexpr int kLoadErrorKindCount = 13;

// True for the kinds that a returning network connection may cure.
bool isNetwork(LoadErrorKind kind);

// One classified failure: its kind, a short technical code text and the failed address, if any.
class LoadError {
 public:
  LoadError(LoadErrorKind kind, std::string code, std::optional<std::string> url = std::nullopt);

  // A failed navigation by the browser's web error status; absent for a cancelled one (14).
  static std::optional<LoadError> fromWebView2Status(int status, std::optional<std::string> url);
  // A finished navigation by its HTTP status; absent below 400.
  static std::optional<LoadError> fromHttpStatus(int status, std::optional<std::string> url);

  LoadError withKind(LoadErrorKind kind) const;

  LoadErrorKind kind() const { return _kind; }
  const std::string& code() const { return _code; }
  const std::optional<std::string>& url() const { return _url; }

  bool operator==(const LoadError&) const = default;

 private:
  LoadErrorKind _kind;
  std::string _code;
  std::optional<std::string> _url;
};

}  // namespace tilvesen
