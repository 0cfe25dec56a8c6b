/*
 * Holds the scripts that carry JSON text between a page and the host through DOM events. A posted
 * message is serialized in the page's world, sent as an event and forwarded to the host's handler;
 * a delivered one takes the opposite path and is parsed just before the page's listeners run. The
 * worlds greet each other with hello and ready, so either may start first: whichever is second
 * triggers the ready event that releases the waiting messages, in order.
 */
#include "browser/page_bridge.h"

namespace tilvesen::browser::page_bridge {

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

// The post listener is added before the first answer, because events are dispatched synchronously
// and the queued messages arrive while answer() is still running. Answering again on hello covers
// a page script that starts later.
const char kForwarderScript[] = R"js((() => {
  'use strict';
  const handler = window.webkit.messageHandlers.webview;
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

// Passes the JSON as a string, and the page script parses it; text that does not parse is dropped
// there without an error.
const char kDeliverBody[] =
    "document.dispatchEvent(new CustomEvent('tilvesen-webview-deliver', { detail: json }));";

// Positive tabIndex values come first in rising order, ties in document order, then the zeros. For
// tabIndex 0, 2, -1, 1 the order is 1, 2, 0: next focuses the 1 and previous the 0. Elements
// without client rectangles are not rendered and are skipped; with nothing left, the focus stays
// as it is.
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

}  // namespace tilvesen::browser::page_bridge
