// Maps the engine's load failures onto web error statuses. One table, so the
// statuses the app sees can be read in one place.
#pragma once

#include <gio/gio.h>

#include <string_view>

#include "browser/browser_types.h"

namespace tilvesen::browser {

// A failure by its GError domain name (WebKit builds the domain of network
// errors from the name, so names are what arrives) and code.
WebErrorStatus WebErrorStatusForError(std::string_view domain, int code);

// A failure of certificate verification, by its flags. The most serious
// problem wins: revoked, then untrusted or broken, then a wrong name, then
// expiry.
WebErrorStatus WebErrorStatusForTls(GTlsCertificateFlags flags);

}  // namespace tilvesen::browser
