// The browser layer: an engine created asynchronously for a profile, a
// controller that places the browser in the window, and the web view with
// its commands and events. The host is written against these interfaces only.
//
// Everything runs on the UI thread. Completions are called exactly once and
// never from inside the call that started them. Verdicts are asked of one
// delegate (web_view_delegate.h) while the engine waits for the answer; the
// delegate may call back into the web view (for example Navigate from
// OnNavigationStarting), and such calls take effect after the engine has
// applied the answer. What happened is told to observers (web_view_observer.h).
#pragma once

#include "browser/backend.h"
#include "browser/controller.h"
#include "browser/environment.h"
#include "browser/settings.h"
#include "browser/web_view.h"
#include "browser/web_view_delegate.h"
#include "browser/web_view_observer.h"
