// The WebKitGTK 6.0 backend. The browser is placed as an overlay child of
// the window's GtkOverlay, above the engine's view that is the overlay's main
// child.
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <memory>
#include <string>

#include "browser/browser.h"
#include "browser/browser_context.h"
#include "engine/gobject_ptr.h"
#include "browser/webkit_web_view.h"

namespace tilvesen::browser {

using engine::GObjectPtr;
using engine::RefObject;

class WebKitController;

class WebKitEnvironment final : public Environment,
                                public std::enable_shared_from_this<WebKitEnvironment> {
 public:
  WebKitEnvironment(GtkOverlay* overlay, std::shared_ptr<BrowserContext> context);

  ResultCode CreateController(ControllerDone done) override;

 private:
  GObjectPtr<GtkOverlay> overlay_;
  std::shared_ptr<BrowserContext> context_;
};

class WebKitBackend final : public Backend {
 public:
  // `web_process_folder` holds the request guard the web processes load.
  WebKitBackend(GtkOverlay* overlay, std::string web_process_folder);

  ResultCode CreateEnvironment(const EnvironmentOptions& options, EnvironmentDone done) override;

 private:
  GObjectPtr<GtkOverlay> overlay_;
  std::string web_process_folder_;
};

class WebKitController final : public Controller {
 public:
  WebKitController(GtkOverlay* overlay, std::shared_ptr<WebKitPage> page);
  ~WebKitController() override;
  WebKitController(const WebKitController&) = delete;
  WebKitController& operator=(const WebKitController&) = delete;

  std::shared_ptr<WebView> GetWebView() override { return page_; }
  void SetIsVisible(bool visible) override;
  void SetBounds(const Rect& bounds) override;
  void MoveFocus(MoveFocusReason reason) override;
  void SetDefaultBackgroundColor(Color color) override;
  void Close() override;
  void AddMoveFocusRequestedHandler(Handler<MoveFocusRequestedArgs> handler) override;

  // The focus is about to leave the page; true when a handler kept it.
  bool FocusLeaving(MoveFocusReason reason);

  WebKitPage* page() const { return page_.get(); }
  GtkWidget* container() const { return container_; }

 private:
  static gboolean OnChildPosition(GtkOverlay*, GtkWidget* child, GdkRectangle* allocation,
                                  gpointer self);

  GObjectPtr<GtkOverlay> overlay_;
  std::shared_ptr<WebKitPage> page_;
  GtkWidget* container_ = nullptr;  // owned by the overlay while placed
  std::optional<Rect> bounds_;
  bool closed_ = false;
  std::vector<Handler<MoveFocusRequestedArgs>> move_focus_requested_;
};

}  // namespace tilvesen::browser
