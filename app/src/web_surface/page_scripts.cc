/*
 * Holds the JavaScript given to the page as string constants and hands it out as text; nothing is
 * run here. The bridge script defines callHandler, which posts numbered requests to the host and
 * settles a promise when the reply with the same number arrives. The page state script is a client
 * of that bridge: it waits until callHandler exists, then reports theme and language through it.
 * The announcer is independent of both and is put together anew for each text.
 */
#include "src/web_surface/page_scripts.h"

#include <nlohmann/json.hpp>

#include "src/core/deployment.h"

namespace tilvesen {
namespace {

// The service's two main origins: https on the default port, as location.origin writes them.
#define TILVESEN_MAIN_ORIGINS \
  "['https://" TILVESEN_DEPLOYMENT_MAIN_HOST "', 'https://www." TILVESEN_DEPLOYMENT_MAIN_HOST "']"

// callHandler stores the promise's functions in `pending` under a new id before posting, so a
// reply finds them. The first call posts id 1; a reply with id 1 and a result resolves it, one
// with "error" rejects it with that text. The entry is deleted first, so a repeated or unknown id
// is ignored. If posting throws, the entry is removed and the promise rejects. The ready event
// waits for DOMContentLoaded unless the document has already got that far. The origins stand in
// ordinary literals because a macro does not expand inside a raw string.
constexpr char kBridge[] =
    "(() => {\n"
    "  'use strict';\n"
    "  const origins = " TILVESEN_MAIN_ORIGINS ";\n"
    R"js(  try {
    const w = window;
    if (w.flutter_inappwebview) {
      return;
    }
    if (origins.indexOf(w.location.origin) < 0) {
      return;
    }
    const webview = w.chrome && w.chrome.webview;
    if (!webview) {
      return;
    }
    const apply = Reflect.apply;
    const freeze = Object.freeze;
    const defineProperty = Object.defineProperty;
    const PromiseType = Promise;
    const ErrorType = Error;
    const EventType = Event;
    const toText = String;
    const pending = new Map();
    const mapGet = Map.prototype.get;
    const mapSet = Map.prototype.set;
    const mapDelete = Map.prototype.delete;
    const dispatch = EventTarget.prototype.dispatchEvent;
    const listen = EventTarget.prototype.addEventListener;
    const post = webview.postMessage;
    const doc = w.document;
    let next = 1;
    apply(webview.addEventListener, webview, ['message', (event) => {
      const data = event.data;
      if (!data || typeof data.id !== 'number') {
        return;
      }
      const request = apply(mapGet, pending, [data.id]);
      if (!request) {
        return;
      }
      apply(mapDelete, pending, [data.id]);
      if (data.error) {
        request.reject(new ErrorType(toText(data.error)));
      } else {
        request.resolve(data.result === undefined ? null : data.result);
      }
    }]);
    const bridge = freeze({
      callHandler(name, ...args) {
        return new PromiseType((resolve, reject) => {
          const id = next;
          next += 1;
          apply(mapSet, pending, [id, { resolve, reject }]);
          try {
            apply(post, webview, [{ id, name: toText(name), args }]);
          } catch (error) {
            apply(mapDelete, pending, [id]);
            throw error;
          }
        });
      },
    });
    defineProperty(w, 'flutter_inappwebview', { value: bridge, writable: false, configurable: false, enumerable: true });
    w.__TILVESEN_EMBEDDED_APP__ = true;
    w.__TILVESEN_APP_GOOGLE_SIGN_IN__ = true;
    const ready = () => {
      apply(dispatch, w, [new EventType('flutterInAppWebViewPlatformReady')]);
    };
    if (doc.readyState !== 'loading') {
      ready();
    } else {
      apply(listen, doc, ['DOMContentLoaded', ready, { once: true }]);
    }
  } catch (error) {
    // The page keeps working without the app's bridge.
  }
})();
)js";

// The flag on window keeps a second injection from observing twice. "dark" wins over
// "theme-system", and neither class means light. An observer call sends only when the theme and
// language pair differs from the last one: a dark Turkish page has the key 'dark|tr', and changing
// an unrelated class leaves it the same. `lastKey` starts empty while a key always holds '|', so
// the first report always differs, even 'light|' for a page without lang. If the bridge is not
// there once the document is parsed, the start waits for its ready event.
constexpr char kPageState[] =
    "(() => {\n"
    "  'use strict';\n"
    "  const origins = " TILVESEN_MAIN_ORIGINS ";\n"
    R"js(  try {
    const w = window;
    if (w.__tilvesenPageState) {
      return;
    }
    if (origins.indexOf(w.location.origin) < 0) {
      return;
    }
    w.__tilvesenPageState = true;
    const apply = Reflect.apply;
    const Observer = w.MutationObserver;
    const observe = Observer.prototype.observe;
    const contains = DOMTokenList.prototype.contains;
    const getAttribute = Element.prototype.getAttribute;
    const classList = Object.getOwnPropertyDescriptor(Element.prototype, 'classList').get;
    const rootOf = Object.getOwnPropertyDescriptor(Document.prototype, 'documentElement').get;
    const readyState = Object.getOwnPropertyDescriptor(Document.prototype, 'readyState').get;
    const listen = EventTarget.prototype.addEventListener;
    const then = Promise.prototype.then;
    const doc = w.document;
    const ignore = () => {};
    let lastKey = '';
    let started = false;
    const read = () => {
      const root = apply(rootOf, doc, []);
      const classes = apply(classList, root, []);
      const theme = apply(contains, classes, ['dark']) ? 'dark'
          : apply(contains, classes, ['theme-system']) ? 'system' : 'light';
      const lang = apply(getAttribute, root, ['lang']);
      return { theme, lang: lang === null ? '' : lang };
    };
    const send = () => {
      try {
        const bridge = w.flutter_inappwebview;
        if (!bridge || typeof bridge.callHandler !== 'function') {
          return;
        }
        const state = read();
        const key = state.theme + '|' + state.lang;
        if (key === lastKey) {
          return;
        }
        lastKey = key;
        const reply = bridge.callHandler('pageState', state);
        apply(then, reply, [undefined, ignore]);
      } catch (error) {
        // A report that cannot be sent is skipped; the next change tries again.
      }
    };
    const start = () => {
      if (started) {
        return;
      }
      started = true;
      const observer = new Observer(send);
      apply(observe, observer, [apply(rootOf, doc, []), { attributes: true, attributeFilter: ['class', 'lang'] }]);
      send();
    };
    const whenBridgeReady = () => {
      const bridge = w.flutter_inappwebview;
      if (bridge && typeof bridge.callHandler === 'function') {
        start();
      } else {
        apply(listen, w, ['flutterInAppWebViewPlatformReady', start, { once: true }]);
      }
    };
    if (apply(readyState, doc, []) !== 'loading') {
      whenBridgeReady();
    } else {
      apply(listen, doc, ['DOMContentLoaded', whenBridgeReady, { once: true }]);
    }
  } catch (error) {
    // Without reports the app keeps its own theme and language.
  }
})();
)js";

// Ends in an open assignment: announcer() puts a quoted literal after it, and the body's leading
// semicolon closes the statement.
constexpr char kAnnouncerHead[] = "(() => {\n  'use strict';\n  const text = ";

// The region is found by its id and reused, so repeated announcements add no elements. Emptying it
// first makes the same text twice in a row still a change to the live region. The style clips it
// to one pixel rather than using display:none, which would also hide it from screen readers.
constexpr char kAnnouncerBody[] = R"js(;
  try {
    const doc = document;
    const id = 'tilvesen-app-announcer';
    let region = doc.getElementById(id);
    if (!region) {
      region = doc.createElement('div');
      region.id = id;
      region.setAttribute('role', 'status');
      region.setAttribute('aria-live', 'polite');
      region.setAttribute('style', 'position:absolute;width:1px;height:1px;margin:-1px;overflow:hidden;' +
          'clip:rect(0 0 0 0);white-space:nowrap;border:0;');
      (doc.body || doc.documentElement).appendChild(region);
    }
    region.textContent = '';
    setTimeout(() => {
      region.textContent = text;
    }, 100);
  } catch (error) {
    // The app speaks through the desktop instead.
  }
})();
)js";

#undef TILVESEN_MAIN_ORIGINS

}  // namespace

// Built on the first call and kept for the life of the process, so the returned reference stays
// valid; pageState() works the same way.
const std::string& PageScripts::bridge() {
  static const std::string script(kBridge);
  return script;
}

const std::string& PageScripts::pageState() {
  static const std::string script(kPageState);
  return script;
}

// The `replace` handler turns invalid UTF-8 into U+FFFD, where the default one would throw.
std::string PageScripts::announcer(std::string_view text) {
  // A JSON string is a valid script string literal: quotes, backslashes and line breaks stay text.
  const std::string literal =
      nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // For the text a"b the script begins with const text = "a\"b"; and the body follows.
  return std::string(kAnnouncerHead) + literal + kAnnouncerBody;
}

}  // namespace tilvesen
