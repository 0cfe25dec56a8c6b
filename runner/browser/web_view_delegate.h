// The verdicts a browser asks for. Each is asked on the UI thread while the engine waits for the
// answer; the delegate writes it into the arguments. Commands the delegate issues from here take
// effect once the engine has the answer.
#pragma once

#include "browser/browser_types.h"

namespace tilvesen::browser {

class WebViewDelegate {
 public:
  virtual ~WebViewDelegate() = default;

  // The top document only: each navigation (link, script, form, refresh, history, reload, the
  // browser's own Navigate) and each of its redirect steps. A document request the request rules
  // refuse is stopped before it leaves and is still asked about here, once. Cancelling keeps the
  // old page and ends the navigation as OperationCanceled. about: documents (but about:srcdoc) are
  // never the top document and are not asked about: the browser refuses them itself.
  virtual void OnNavigationStarting(NavigationStartingArgs& args) = 0;
  // Frames below the top document only: a frame's document (and its redirect steps), including
  // data: documents, which need no request. about:blank and about:srcdoc are not asked about; a
  // browser that cannot tell a frame's about:blank from the top document's refuses it.
  virtual void OnFrameNavigationStarting(NavigationStartingArgs& args) = 0;
  // window.open and target=_blank (links and forms) from any frame, once each (an engine may
  // refuse one that no user's action started, without asking). No second window is ever opened.
  virtual void OnNewWindowRequested(NewWindowRequestedArgs& args) = 0;
  // Any frame; the request names no frame, so `uri` is the top document's.
  virtual void OnPermissionRequested(PermissionRequestedArgs& args) = 0;
  // The keyboard focus is about to leave the page (Tab past the last or before the first
  // focusable element of the top document).
  virtual void OnMoveFocusRequested(MoveFocusRequestedArgs& args) = 0;
};

}  // namespace tilvesen::browser
