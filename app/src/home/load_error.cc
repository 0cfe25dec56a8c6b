/*
 * Turns a browser or HTTP status into a LoadError, or into nothing when there is no failure to
 * show. Both factories pick a kind and keep the raw number in the code text, so a status without a
 * case of its own, such as 8 from the browser, still gives "WV2 8" with the kind unexpected.
 */
#include "src/home/load_error.h"

#include <utility>

namespace tilvesen {

bool isNetwork(LoadErrorKind kind) {
  switch (kind) {
    case LoadErrorKind::offline:
    case LoadErrorKind::connectionLost:
    case LoadErrorKind::hostLookup:
    case LoadErrorKind::timeout:
    case LoadErrorKind::cannotConnect:
      return true;
    default:
      return false;
  }
}

LoadError::LoadError(LoadErrorKind kind, std::string code, std::optional<std::string> url)
    : _kind(kind), _code(std::move(code)), _url(std::move(url)) {}

std::optional<LoadError> LoadError::fromWebView2Status(int status, std::optional<std::string> url) {
  // Cancelled is not a failure and is tested before anything else.
  if (status == 14) {
    return std::nullopt;
  }
  LoadErrorKind kind = LoadErrorKind::unexpected;
  switch (status) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
      kind = LoadErrorKind::secureConnection;
      break;
    case 6:
    case 12:
      kind = LoadErrorKind::cannotConnect;
      break;
    case 7:
      kind = LoadErrorKind::timeout;
      break;
    case 9:
    case 10:
    case 11:
      kind = LoadErrorKind::connectionLost;
      break;
    case 13:
      kind = LoadErrorKind::hostLookup;
      break;
    default:
      break;
  }
  return LoadError(kind, "WV2 " + std::to_string(status), std::move(url));
}

std::optional<LoadError> LoadError::fromHttpStatus(int status, std::optional<std::string> url) {
  if (status < 400) {
    return std::nullopt;
  }
  LoadErrorKind kind;
  // Single codes are tested before the ranges, so 503 becomes serverBusy and 504 timeout, while
  // 500 falls through to serverError and 403 to unexpected.
  if (status == 404 || status == 410) {
    kind = LoadErrorKind::notFound;
  } else if (status == 429 || status == 503) {
    kind = LoadErrorKind::serverBusy;
  } else if (status == 504) {
    kind = LoadErrorKind::timeout;
  } else if (status < 500) {
    kind = LoadErrorKind::unexpected;
  } else {
    kind = LoadErrorKind::serverError;
  }
  return LoadError(kind, "HTTP " + std::to_string(status), std::move(url));
}

// Code and address are copied, so this error stays as it was.
LoadError LoadError::withKind(LoadErrorKind kind) const { return LoadError(kind, _code, _url); }

}  // namespace tilvesen
