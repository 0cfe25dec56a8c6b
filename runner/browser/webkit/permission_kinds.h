// The permission kinds an engine request stands for: user media gives one per device kind.
#pragma once

#include <webkit2/webkit2.h>

#include <vector>

#include "browser/browser_types.h"

namespace tilvesen::browser {

// Never empty: a request of no known kind is UnknownPermission.
std::vector<PermissionKind> PermissionKindsOf(WebKitPermissionRequest* request);

}  // namespace tilvesen::browser
