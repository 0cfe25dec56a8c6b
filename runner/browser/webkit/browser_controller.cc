/*
 * Places one page's view in the window's overlay and ties its life there to the controller. The
 * constructor wraps the view in a focus bin, adds the bin to the overlay, builds the find bar,
 * notice bar and key handling around it, and keeps the view undrawn until a load signal calls
 * Reveal. Position flows from SetBounds through a queued resize to OnChildPosition. Close undoes
 * all this once, and the setters do nothing after it.
 */
#include "browser/webkit/browser_controller.h"

#include <utility>

#include "browser/webkit/focus_bin.h"

namespace tilvesen::browser {

BrowserController::BrowserController(GtkOverlay* overlay, std::shared_ptr<BrowserPage> page)
    : overlay_(engine::RefObject(overlay)), page_(std::move(page)) {
  container_ = Hold(FocusBinNew(GTK_WIDGET(page_->widget())));
  GtkWidget* container = container_.get();
  FocusBinSetLeaving(container, OnFocusLeaving, this);
  gtk_widget_set_hexpand(container, TRUE);
  gtk_widget_set_vexpand(container, TRUE);
  gtk_overlay_add_overlay(overlay_.get(), container);
  // Above the page's container.
  find_bar_ = std::make_unique<FindBar>(overlay_.get(), page_->widget());
  notice_bar_ = std::make_unique<NoticeBar>(overlay_.get());
  // The callback reads find_bar_ and container_ through this, so keys_ must go before either of
  // them. It answers false, opening nothing, while the bar is unavailable or the browser is
  // hidden.
  keys_ = std::make_unique<BrowserKeys>(container, *page_, [this] {
    if (!find_bar_->Available() || !gtk_widget_get_visible(container_.get())) {
      return false;
    }
    find_bar_->Show();
    return true;
  });
  g_signal_connect(overlay_.get(), "get-child-position", G_CALLBACK(OnChildPosition), this);
  // Drawing a view whose web process has produced nothing yet blocks this thread in the engine
  // (up to half a second per draw, while the loading screen beneath animates), which delays the
  // page's own start; and it would show an empty page over the loading screen. So the view is
  // drawn once its first page has something to show, or has failed.
  GtkWidget* view = GTK_WIDGET(page_->widget());
  // Only the view is held back; its container stays an ordinary visible overlay child, so bounds
  // and visibility can be set meanwhile.
  gtk_widget_set_child_visible(view, FALSE);
  g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), this);
  g_signal_connect(view, "load-failed", G_CALLBACK(OnLoadFailed), this);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(OnProcessTerminated), this);
}

void BrowserController::Reveal() {
  if (revealed_) {
    return;
  }
  revealed_ = true;
  GtkWidget* view = GTK_WIDGET(page_->widget());
  // Drops the three load and process handlers together, since each was connected with this as its
  // data; one reveal is enough for the controller's life.
  g_signal_handlers_disconnect_by_data(view, this);
  gtk_widget_set_child_visible(view, TRUE);
}

void BrowserController::OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // Commit is normally the first of the two to arrive; earlier stages such as started or
  // redirected have no content to draw.
  if (event == WEBKIT_LOAD_COMMITTED || event == WEBKIT_LOAD_FINISHED) {
    static_cast<BrowserController*>(data)->Reveal();
  }
}

gboolean BrowserController::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer data) {
  static_cast<BrowserController*>(data)->Reveal();
  // FALSE lets the signal go on to other handlers and the engine's own failure handling.
  return FALSE;
}

void BrowserController::OnProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  static_cast<BrowserController*>(data)->Reveal();
}

BrowserController::~BrowserController() { Close(); }

void BrowserController::Close() {
  if (closed_) {
    return;
  }
  // Set before the teardown, so a call to Close from within it, or later from the destructor,
  // returns at once.
  closed_ = true;
  keys_.reset();
  find_bar_.reset();
  notice_bar_.reset();
  // Unparenting gives the view its own visibility back.
  g_signal_handlers_disconnect_by_data(page_->widget(), this);
  // Runs after the view's handlers are disconnected, so nothing the shutdown sets off in the view
  // can call Reveal.
  page_->Shutdown();
  g_signal_handlers_disconnect_by_data(overlay_.get(), this);
  FocusBinSetLeaving(container_.get(), nullptr, nullptr);
  // Leaves the overlay; the bin gives the page its view back.
  DestroyHeld(container_);
}

bool BrowserController::OnFocusLeaving(MoveFocusReason reason, void* data) {
  auto* self = static_cast<BrowserController*>(data);
  // The verdict travels back in args: the delegate may set handled, and the focus bin receives
  // that value.
  MoveFocusRequestedArgs args{reason};
  self->page_->events().MoveFocusRequested(args);
  return args.handled;
}

gboolean BrowserController::OnChildPosition(GtkOverlay*, GtkWidget* child, GdkRectangle* allocation,
                                            gpointer data) {
  auto* self = static_cast<BrowserController*>(data);
  // FALSE leaves a child to GtkOverlay's own placement: other children such as the bars, and the
  // container until its first bounds arrive.
  if (child != self->container_.get() || !self->bounds_) {
    return FALSE;
  }
  allocation->x = self->bounds_->x;
  allocation->y = self->bounds_->y;
  allocation->width = self->bounds_->width;
  allocation->height = self->bounds_->height;
  return TRUE;
}

void BrowserController::SetIsVisible(bool visible) {
  if (!closed_) {
    gtk_widget_set_visible(container_.get(), visible);
    if (!visible) {
      // The bars are overlay children of their own, so hiding the container would leave them on
      // screen. Showing the browser again does not reopen them.
      find_bar_->Hide();
      notice_bar_->Hide();
    }
  }
}

void BrowserController::SetBounds(const Rect& bounds) {
  if (closed_) {
    return;
  }
  bounds_ = bounds;
  // The new bounds are only stored here; the resize makes the overlay ask OnChildPosition again,
  // which copies them.
  gtk_widget_queue_resize(container_.get());
}

void BrowserController::MoveFocus(MoveFocusReason reason) {
  if (closed_) {
    return;
  }
  gtk_widget_grab_focus(GTK_WIDGET(page_->widget()));
  // The view takes the focus first; a directional reason then also picks the edge of the page to
  // start from.
  if (reason != MoveFocusReason::Programmatic) {
    page_->FocusEdge(reason);
  }
}

void BrowserController::SetFindBarTexts(const FindBarTexts& texts) {
  if (!closed_) {
    find_bar_->SetTexts(texts);
  }
}

void BrowserController::ShowNotice(const std::string& text) {
  // A notice for a hidden browser is dropped, not kept for later.
  if (!closed_ && gtk_widget_get_visible(container_.get())) {
    notice_bar_->Show(text);
  }
}

void BrowserController::SetDefaultBackgroundColor(Color color) {
  if (closed_) {
    return;
  }
  // GDK wants channels from 0 to 1, so 255 becomes 1.0 and 51 becomes 0.2.
  const GdkRGBA rgba{color.r / 255.0, color.g / 255.0, color.b / 255.0, color.a / 255.0};
  webkit_web_view_set_background_color(page_->widget(), &rgba);
}

}  // namespace tilvesen::browser
