/*
 * Gives the page a window.chrome.webview object and carries JSON text between it and the native
 * side. A posted message goes from the page script as a DOM event to the forwarder in a separate
 * script world, then to the script message handler, whose value ReadMessage unpacks. Deliver goes
 * the other way: it fires an event that the page script parses and hands to its listeners. Install
 * has to add both scripts for this to work. The focus helpers run in the same separate world.
 */
#include "browser/webkit/page_message_shim.h"

#include <nlohmann/json.hpp>

#include <memory>

#include "engine/gobject_ptr.h"

namespace tilvesen::browser::page_message_shim {

// The two worlds share only the DOM; strings cross it as event details.
const char kPageScript[] = R"js((() => {
  'use strict';
  if (window.chrome && window.chrome.webview) {
    return;
  }
  const doc = document;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const target = new EventTarget();
  // The other world's script may start before or after this one; messages
  // wait until it has answered.
  let ready = false;
  const waiting = [];
  const send = (json) => {
    doc.dispatchEvent(new CustomEvent('tilvesen-webview-post', { detail: json }));
  };
  doc.addEventListener('tilvesen-webview-ready', () => {
    ready = true;
    waiting.splice(0).forEach(send);
  });
  const webview = Object.freeze({
    postMessage(message) {
      const json = stringify(message);
      if (typeof json !== 'string') {
        throw new TypeError('The message has no JSON form.');
      }
      if (ready) {
        send(json);
      } else {
        waiting.push(json);
      }
    },
    addEventListener(type, listener, options) {
      target.addEventListener(type, listener, options);
    },
    removeEventListener(type, listener, options) {
      target.removeEventListener(type, listener, options);
    },
  });
  doc.addEventListener('tilvesen-webview-deliver', (event) => {
    if (typeof event.detail !== 'string') {
      return;
    }
    let data;
    try {
      data = parse(event.detail);
    } catch (error) {
      return;
    }
    target.dispatchEvent(new MessageEvent('message', { data }));
  });
  if (!window.chrome) {
    window.chrome = {};
  }
  window.chrome.webview = webview;
  doc.dispatchEvent(new CustomEvent('tilvesen-webview-hello'));
})();)js";

// The forwarder announces itself at once and again on each hello, so either script may start
// first. If the page script is first, the immediate answer releases its waiting messages; if it is
// second, its hello gets the answer. The source address is read here, in this world, and not taken
// from the event.
std::string ForwarderScript() {
  return std::string(R"js((() => {
  'use strict';
  const handler = window.webkit.messageHandlers.)js") + kHandler + R"js(;
  document.addEventListener('tilvesen-webview-post', (event) => {
    if (typeof event.detail !== 'string') {
      return;
    }
    handler.postMessage({ source: window.location.href, json: event.detail });
  });
  const answer = () => document.dispatchEvent(new CustomEvent('tilvesen-webview-ready'));
  document.addEventListener('tilvesen-webview-hello', answer);
  answer();
})();)js";
}

// `json` is the argument Deliver passes, and the two names must match. It stays a string here, and
// the page script parses it in its own world.
const char kDeliverBody[] =
    "document.dispatchEvent(new CustomEvent('tilvesen-webview-deliver', { detail: json }));";

// Rebuilds the Tab order: positive tabindex values ascending, then the zeros in document order, so
// 0, 2, 1 becomes 1, 2, 0. Elements without a box are skipped, as they cannot take the focus. A
// reason of 2 picks the last element, any other the first; with no candidates the focus stays as
// it is.
const char kFocusBody[] = R"js(
  const selector = 'a[href], area[href], button, input, select, textarea, iframe, ' +
      'summary, [tabindex], [contenteditable]';
  const tabbable = Array.from(document.querySelectorAll(selector)).filter((element) =>
      element.tabIndex >= 0 && !element.disabled && element.getClientRects().length > 0 &&
      !(element instanceof HTMLInputElement && element.type === 'hidden'));
  const positive = tabbable.filter((element) => element.tabIndex > 0)
      .sort((a, b) => a.tabIndex - b.tabIndex);
  const ordered = positive.concat(tabbable.filter((element) => element.tabIndex === 0));
  const element = reason === 2 ? ordered[ordered.length - 1] : ordered[0];
  if (element) {
    element.focus();
  }
)js";

namespace {

// A null world means the page's own. Injection at document start puts the script ahead of the
// page's scripts, which can then use window.chrome.webview from their first line.
void AddScript(WebKitUserContentManager* content, const char* source, const char* world) {
  WebKitUserScript* script =
      world != nullptr
          ? webkit_user_script_new_for_world(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                             nullptr, nullptr)
          : webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  // The content manager holds its own reference, so only ours is dropped.
  webkit_user_script_unref(script);
}

// The value is visible to the body as a variable called `name`. The dictionary takes over a
// floating value, so callers pass a new one and do not free it. There is no callback: a script
// error goes unreported.
void CallInWorld(WebKitWebView* view, const char* body, const char* name, GVariant* value) {
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert_value(&arguments, name, value);
  webkit_web_view_call_async_javascript_function(view, body, -1, g_variant_dict_end(&arguments),
                                                 kWorld, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

void Install(WebKitUserContentManager* content) {
  // The handler is registered for this world alone, and the forwarder looks it up once as it
  // starts, so it has to exist under the same name and world by then.
  webkit_user_content_manager_register_script_message_handler_in_world(content, kHandler, kWorld);
  AddScript(content, kPageScript, nullptr);
  AddScript(content, ForwarderScript().c_str(), kWorld);
}

void AddPageWorldScript(WebKitUserContentManager* content, const char* source) {
  AddScript(content, source, nullptr);
}

// Takes the object the forwarder posts, with `source` and `json` as strings, and gives nothing for
// any other shape or for text that is not JSON.
std::optional<WebMessageReceivedArgs> ReadMessage(JSCValue* value) {
  if (!jsc_value_is_object(value)) {
    return std::nullopt;
  }
  engine::GObjectPtr<JSCValue> source(jsc_value_object_get_property(value, "source"));
  engine::GObjectPtr<JSCValue> json(jsc_value_object_get_property(value, "json"));
  // The types are checked before converting, because jsc_value_to_string turns other values into
  // text as well: the number 5 would pass as "5".
  if (!jsc_value_is_string(source.get()) || !jsc_value_is_string(json.get())) {
    return std::nullopt;
  }
  g_autofree char* source_text = jsc_value_to_string(source.get());
  g_autofree char* json_text = jsc_value_to_string(json.get());
  WebMessageReceivedArgs args{source_text != nullptr ? source_text : "",
                              json_text != nullptr ? json_text : ""};
  // The DOM event can carry any string, so the text is parsed once here; accept reports bad JSON
  // by its result and does not throw.
  if (!nlohmann::json::accept(args.json)) {
    return std::nullopt;
  }
  return args;
}

void Deliver(WebKitWebView* view, const std::string& json) {
  // Text that is not JSON is dropped silently. The check also rejects malformed UTF-8, which a
  // GVariant string may not hold.
  if (nlohmann::json::accept(json)) {
    CallInWorld(view, kDeliverBody, "json", g_variant_new_string(json.c_str()));
  }
}

void FocusEdge(WebKitWebView* view, MoveFocusReason reason) {
  // Sent as an integer because kFocusBody compares the reason with a number.
  CallInWorld(view, kFocusBody, "reason", g_variant_new_int32(static_cast<int32_t>(reason)));
}

namespace {
// With nothing focused, activeElement is the body or the root element, or null, so these count as
// no focus inside.
constexpr char kFocusInsideScript[] =
    "(() => { const active = document.activeElement;"
    " return active !== null && active !== document.body && active !== document.documentElement; "
    "})()";

// Lives on the heap from the question to its answer, and its reference keeps the view alive for
// that time.
struct FocusQuestion {
  engine::GObjectPtr<WebKitWebView> view;
  void (*answer)(WebKitWebView*, bool);
};
}  // namespace

// Returns at once; `answer` is called later, when the script has finished.
void AskFocusInside(WebKitWebView* view, void (*answer)(WebKitWebView* view, bool inside)) {
  auto* question = new FocusQuestion{engine::RefObject(view), answer};
  webkit_web_view_evaluate_javascript(
      view, kFocusInsideScript, -1, kWorld, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        // Takes the question back from the raw pointer, so it is freed when the callback ends,
        // after the answer.
        std::unique_ptr<FocusQuestion> asked(static_cast<FocusQuestion*>(data));
        engine::GObjectPtr<JSCValue> value(
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr));
        // A script that failed leaves no value, which is answered as false, so the caller still
        // hears back.
        const bool inside =
            value && jsc_value_is_boolean(value.get()) && jsc_value_to_boolean(value.get());
        asked->answer(asked->view.get(), inside);
      },
      question);
}

}  // namespace tilvesen::browser::page_message_shim
