/*
 * Maps a failure kind to its title and body by asking the localizations for the matching pair. The
 * result holds string views, so nothing is copied here.
 */
#include "src/presentation/status_text.h"

#include "l10n/app_localizations.h"

namespace tilvesen {

StatusText statusText(const AppLocalizations& l, LoadErrorKind kind) {
  // There is no default label, so a compiler that checks switches over enumerations can report a
  // newly added kind that has no case.
  switch (kind) {
    case LoadErrorKind::offline:
      return {l.offlineTitle(), l.offlineBody()};
    case LoadErrorKind::connectionLost:
      return {l.connectionLostTitle(), l.connectionLostBody()};
    case LoadErrorKind::hostLookup:
      return {l.hostLookupTitle(), l.hostLookupBody()};
    case LoadErrorKind::timeout:
      return {l.timeoutTitle(), l.timeoutBody()};
    case LoadErrorKind::cannotConnect:
      return {l.cannotConnectTitle(), l.cannotConnectBody()};
    case LoadErrorKind::secureConnection:
      return {l.secureConnectionTitle(), l.secureConnectionBody()};
    case LoadErrorKind::notFound:
      return {l.notFoundTitle(), l.notFoundBody()};
    case LoadErrorKind::serverError:
      return {l.serverErrorTitle(), l.serverErrorBody()};
    case LoadErrorKind::serverBusy:
      return {l.serverBusyTitle(), l.serverBusyBody()};
    case LoadErrorKind::crashed:
      return {l.crashedTitle(), l.crashedBody()};
    case LoadErrorKind::webViewMissing:
      return {l.webViewMissingTitle(), l.webViewMissingBody()};
    case LoadErrorKind::webViewOutdated:
      return {l.webViewOutdatedTitle(), l.webViewOutdatedBody()};
    // Leaves the switch instead of returning, so this kind and an out-of-range value share the
    // final return and the function has an answer on every path.
    case LoadErrorKind::unexpected:
      break;
  }
  // Also the answer for a value outside the enumeration.
  return {l.unexpectedTitle(), l.unexpectedBody()};
}

}  // namespace tilvesen
