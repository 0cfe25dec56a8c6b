// Works around WebKitGTK connecting to a link's host when the link is clicked, before the
// navigation is decided: a refused address would still see a TCP and TLS handshake. Observed on
// 2.50 with a connection-logging server; turning off the engine's "LinkPreconnect" feature
// removed it. Can go when the engine decides before it preconnects.
#pragma once

#include <webkit2/webkit2.h>

namespace tilvesen::browser {

void TurnOffLinkPreconnect(WebKitSettings* settings);

}  // namespace tilvesen::browser
