// The page side of the web message bridge. The page's world gets
// window.chrome.webview; a private script world, which no page script can
// reach, owns the only message handler and forwards what the top-level
// document posts, with that document's address.
#pragma once

#include <webkit2/webkit2.h>

#include <optional>
#include <string>

#include "browser/browser_types.h"

namespace tilvesen::browser::page_message_shim {

inline constexpr char kWorld[] = "tilvesen-bridge";
inline constexpr char kHandler[] = "webview";

// Top frame, page world, document start.
extern const char kPageScript[];
// Top frame, private world, document start; posts to the handler kHandler.
std::string ForwarderScript();
// Body run in the private world with the argument `json`.
extern const char kDeliverBody[];
// Body run in the private world with the argument `reason` (1 next,
// 2 previous): focuses the first or last element in the page's tab order.
extern const char kFocusBody[];

// Registers the handler and adds both scripts to a view's own content manager.
void Install(WebKitUserContentManager* content);
// A script of the page's world, top frame, document start.
void AddPageWorldScript(WebKitUserContentManager* content, const char* source);
// What the forwarder posted: the top document's address and the message's JSON text. Nothing
// when it is not of that shape or the text is not JSON.
std::optional<WebMessageReceivedArgs> ReadMessage(JSCValue* value);
// Delivers valid JSON to the page's "message" listeners; invalid JSON is dropped.
void Deliver(WebKitWebView* view, const std::string& json);
void FocusEdge(WebKitWebView* view, MoveFocusReason reason);
// Asks whether an element inside the page has the keyboard; `answer` gets the view back, and
// false also when the page cannot answer.
void AskFocusInside(WebKitWebView* view, void (*answer)(WebKitWebView* view, bool inside));

}  // namespace tilvesen::browser::page_message_shim
