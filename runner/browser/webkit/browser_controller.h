// The browser placed in the window: its page's view in a focus bin, added as an overlay child
// of the window's GtkOverlay, above the engine's view that is the overlay's main child.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <optional>

#include "browser/webkit/browser_keys.h"
#include "browser/webkit/browser_page.h"
#include "browser/controller.h"
#include "browser/webkit/find_bar.h"
#include "browser/webkit/notice_bar.h"
#include "browser/webkit/held_widget.h"
#include "engine/gobject_ptr.h"

namespace tilvesen::browser {

// Owns the widgets around one page and shares the page itself. Signal handlers and the key
// callback hold this object's address, which is why it can't be copied and why Close, also run by
// the destructor, must disconnect them before the object goes.
class BrowserController final : public Controller {
 public:
  BrowserController(GtkOverlay* overlay, std::shared_ptr<BrowserPage> page);
  ~BrowserController() override;
  BrowserController(const BrowserController&) = delete;
  BrowserController& operator=(const BrowserController&) = delete;

  // Still returns the page after Close, which shuts the page down but keeps the reference.
  std::shared_ptr<WebView> GetWebView() override { return page_; }
  void SetIsVisible(bool visible) override;
  void SetBounds(const Rect& bounds) override;
  void MoveFocus(MoveFocusReason reason) override;
  void SetDefaultBackgroundColor(Color color) override;
  void SetFindBarTexts(const FindBarTexts& texts) override;
  void ShowNotice(const std::string& text) override;
  void Close() override;

  BrowserPage* page() const { return page_.get(); }
  GtkWidget* container() const { return container_.get(); }
  // Null once closed, as is notice_bar().
  FindBar* find_bar() const { return find_bar_.get(); }
  NoticeBar* notice_bar() const { return notice_bar_.get(); }

 private:
  // The static callbacks receive the controller as their last argument, the data pointer given
  // when they were connected.
  static gboolean OnChildPosition(GtkOverlay*, GtkWidget* child, GdkRectangle* allocation,
                                  gpointer self);
  static bool OnFocusLeaving(MoveFocusReason reason, void* self);
  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static gboolean OnLoadFailed(WebKitWebView* view, WebKitLoadEvent event, gchar* uri, GError* error,
                               gpointer self);
  static void OnProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                  gpointer self);
  void Reveal();

  engine::GObjectPtr<GtkOverlay> overlay_;
  // Shared with callers of GetWebView, so the page object may outlive the controller.
  std::shared_ptr<BrowserPage> page_;
  HeldWidget container_;  // an overlay child while placed
  std::unique_ptr<FindBar> find_bar_;
  std::unique_ptr<NoticeBar> notice_bar_;
  std::unique_ptr<BrowserKeys> keys_;
  // Empty until the first SetBounds; until then the overlay places the container itself.
  std::optional<Rect> bounds_;
  bool closed_ = false;
  // Goes from false to true once; later loads don't hide the view again.
  bool revealed_ = false;
};

}  // namespace tilvesen::browser
