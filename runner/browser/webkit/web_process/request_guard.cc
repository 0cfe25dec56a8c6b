// Runs in every web process of the browser: refuses a document request that the URL rules do
// not allow before it leaves, exact by frame, which the navigation decision in the browser
// process cannot be (it names no frame). A refused request is rewritten to the browser's own
// refusal scheme (request_refusal.h): the load then fails without touching the network, the
// old page stays, and the browser learns the address and the frame.
//
// Observed on WebKitGTK 2.50: the request of a top document carries `Sec-Fetch-Dest: document`,
// a frame's `iframe` (https and loopback); plain http carries no Sec-Fetch-* header, and there
// the page's address equals the request's exactly for the top document only. Stopping the
// request instead (returning TRUE) would leave a blank page.
#include <webkit2/webkit-web-extension.h>

#include <string>
#include <vector>

#include "browser/webkit/request_refusal.h"
#include "host/url_rules.h"

namespace {

using tilvesen::browser::request_refusal::FrameKind;

struct Rules {
  tilvesen::host::HostSet main_hosts;
  tilvesen::host::HostSet frame_hosts;
};

Rules* rules = nullptr;  // lives as long as the web process

std::string Text(const char* text) { return text != nullptr ? text : ""; }

enum class Target { TopDocument, FrameDocument, Other };

Target TargetOf(WebKitWebPage* page, WebKitURIRequest* request,
                WebKitURIResponse* redirected_response) {
  SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
  const char* destination =
      headers != nullptr ? soup_message_headers_get_one(headers, "Sec-Fetch-Dest") : nullptr;
  if (destination != nullptr) {
    const std::string dest = destination;
    if (dest == "document") {
      return Target::TopDocument;
    }
    if (dest == "iframe" || dest == "frame" || dest == "object" || dest == "embed") {
      return Target::FrameDocument;
    }
    return Target::Other;
  }
  // No fetch metadata: plain http. The top document's provisional address is the page's.
  const std::string page_uri = Text(webkit_web_page_get_uri(page));
  const std::string uri = Text(webkit_uri_request_get_uri(request));
  if (page_uri == uri || (redirected_response != nullptr &&
                          page_uri == Text(webkit_uri_response_get_uri(redirected_response)))) {
    return Target::TopDocument;
  }
  // Anything else without fetch metadata is plain http below an https page; no such document
  // is allowed in a frame, and the rules refuse it as one.
  return Target::FrameDocument;
}

gboolean OnSendRequest(WebKitWebPage* page, WebKitURIRequest* request,
                       WebKitURIResponse* redirected_response, gpointer) {
  const std::string uri = Text(webkit_uri_request_get_uri(request));
  if (uri.starts_with(tilvesen::browser::request_refusal::kScheme)) {
    return FALSE;
  }
  bool allowed = true;
  FrameKind kind = FrameKind::Main;
  switch (TargetOf(page, request, redirected_response)) {
    case Target::TopDocument:
      allowed = tilvesen::host::ClassifyMainUrl(uri, rules->main_hosts) ==
                tilvesen::host::UrlDisposition::Allow;
      break;
    case Target::FrameDocument:
      kind = FrameKind::Frame;
      allowed = tilvesen::host::IsAllowedFrameUrl(uri, rules->frame_hosts);
      break;
    case Target::Other:
      return FALSE;
  }
  if (!allowed) {
    const std::string refused = tilvesen::browser::request_refusal::Encode(kind, uri);
    webkit_uri_request_set_uri(request, refused.c_str());
  }
  return FALSE;
}

std::vector<std::string> Strings(GVariant* list) {
  std::vector<std::string> out;
  GVariantIter iter;
  const char* item = nullptr;
  g_variant_iter_init(&iter, list);
  while (g_variant_iter_next(&iter, "&s", &item)) {
    out.emplace_back(item);
  }
  return out;
}

// "(asas)": the main hosts and the frame hosts. Unreadable rules allow no host.
void ReadRules(GVariant* variant) {
  rules->main_hosts.clear();
  rules->frame_hosts.clear();
  if (variant == nullptr || !g_variant_is_of_type(variant, G_VARIANT_TYPE("(asas)"))) {
    return;
  }
  g_autoptr(GVariant) main_hosts = g_variant_get_child_value(variant, 0);
  g_autoptr(GVariant) frame_hosts = g_variant_get_child_value(variant, 1);
  rules->main_hosts = tilvesen::host::MakeHostSet(Strings(main_hosts));
  rules->frame_hosts = tilvesen::host::MakeHostSet(Strings(frame_hosts));
}

gboolean OnMessage(WebKitWebExtension*, WebKitUserMessage* message, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(message),
                tilvesen::browser::request_refusal::kRulesMessage) != 0) {
    return FALSE;
  }
  ReadRules(webkit_user_message_get_parameters(message));
  return TRUE;
}

void OnPageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "send-request", G_CALLBACK(OnSendRequest), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(
    WebKitWebExtension* extension, const GVariant* data) {
  rules = new Rules;
  ReadRules(const_cast<GVariant*>(data));
  g_signal_connect(extension, "page-created", G_CALLBACK(OnPageCreated), nullptr);
  g_signal_connect(extension, "user-message-received", G_CALLBACK(OnMessage), nullptr);
}
