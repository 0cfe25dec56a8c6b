// The page side of the web message bridge. The page's world gets
// window.chrome.webview; a private script world, which no page script can
// reach, owns the only message handler and forwards what the top-level
// document posts, with that document's address.
#pragma once

namespace tilvesen::browser::page_bridge {

inline constexpr char kWorld[] = "tilvesen-bridge";
inline constexpr char kHandler[] = "webview";

// Top frame, page world, document start.
extern const char kPageScript[];
// Top frame, private world, document start.
extern const char kForwarderScript[];
// Body run in the private world with the argument `json`.
extern const char kDeliverBody[];
// Body run in the private world with the argument `reason` (1 next,
// 2 previous): focuses the first or last element in the page's tab order.
extern const char kFocusBody[];

}  // namespace tilvesen::browser::page_bridge
