/*
 * Builds the browser's environment, controller and page in turn, and places the page's WebKit view
 * in the window. The environment holds the shared context and gives each controller a page of its
 * own. Both creation steps answer through an idle callback, so kOk means just that the callback is
 * on its way. The controller wraps the view in a small GTK container, positions it by its bounds
 * when the overlay lays out its children, and passes a Tab that leaves the page to its handlers.
 * Close undoes the placement, and the destructor calls it too.
 */
#include "browser/webkit_backend.h"

#include <utility>

// A one-child container that notices when the keyboard focus is about to
// leave the page, so the focus can cycle within it.
struct _TilvesenBrowserBin {
  GtkWidget parent_instance;
  // Not owned. The controller sets it on placing the container and clears it in Close, since a
  // reference held elsewhere could keep the widget alive longer than the controller.
  tilvesen::browser::WebKitController* owner;
};

G_DECLARE_FINAL_TYPE(TilvesenBrowserBin, tilvesen_browser_bin, TILVESEN, BROWSER_BIN, GtkWidget)
G_DEFINE_TYPE(TilvesenBrowserBin, tilvesen_browser_bin, GTK_TYPE_WIDGET)

static gboolean tilvesen_browser_bin_focus(GtkWidget* widget, GtkDirectionType direction) {
  using tilvesen::browser::MoveFocusReason;
  auto* bin = TILVESEN_BROWSER_BIN(widget);
  GtkWidget* child = gtk_widget_get_first_child(widget);
  if (child == nullptr) {
    return FALSE;
  }
  const bool tab = direction == GTK_DIR_TAB_FORWARD || direction == GTK_DIR_TAB_BACKWARD;
  // The page hands the focus on to the window once it has run out of
  // elements; with the focus still inside, that is the focus leaving.
  if (tab && gtk_widget_get_focus_child(widget) != nullptr && bin->owner != nullptr) {
    // TRUE tells GTK that the focus was dealt with, so it stays; FALSE lets the window move it on.
    return bin->owner->FocusLeaving(direction == GTK_DIR_TAB_FORWARD ? MoveFocusReason::Next
                                                                     : MoveFocusReason::Previous)
               ? TRUE
               : FALSE;
  }
  // Reached when the focus comes in from outside, for arrow directions, or once the owner is gone.
  return gtk_widget_child_focus(child, direction);
}

static void tilvesen_browser_bin_dispose(GObject* object) {
  GtkWidget* widget = GTK_WIDGET(object);
  // A GTK widget has to unparent its own children before it is finalized. Dispose may run twice;
  // the loop then finds no child.
  while (GtkWidget* child = gtk_widget_get_first_child(widget)) {
    gtk_widget_unparent(child);
  }
  G_OBJECT_CLASS(tilvesen_browser_bin_parent_class)->dispose(object);
}

static void tilvesen_browser_bin_class_init(TilvesenBrowserBinClass* klass) {
  G_OBJECT_CLASS(klass)->dispose = tilvesen_browser_bin_dispose;
  GTK_WIDGET_CLASS(klass)->focus = tilvesen_browser_bin_focus;
  gtk_widget_class_set_layout_manager_type(GTK_WIDGET_CLASS(klass), GTK_TYPE_BIN_LAYOUT);
}

// A Tab the page could not use comes back from the engine after the engine has already handed the
// focus on; it must not move the focus a second time through the window's key bindings.
static gboolean tilvesen_browser_bin_key_pressed(GtkEventControllerKey*, guint keyval, guint, GdkModifierType,
                                                 gpointer) {
  return keyval == GDK_KEY_Tab || keyval == GDK_KEY_ISO_Left_Tab || keyval == GDK_KEY_KP_Tab;
}

static void tilvesen_browser_bin_init(TilvesenBrowserBin* bin) {
  bin->owner = nullptr;
  GtkEventController* keys = gtk_event_controller_key_new();
  // In the bubble phase the web view gets the key first, and what it hands back arrives here.
  gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_BUBBLE);
  g_signal_connect(keys, "key-pressed", G_CALLBACK(tilvesen_browser_bin_key_pressed), nullptr);
  gtk_widget_add_controller(GTK_WIDGET(bin), keys);
}

namespace tilvesen::browser {
namespace {

struct EnvironmentCall {
  std::shared_ptr<WebKitEnvironment> environment;
  Backend::EnvironmentDone done;
};

struct ControllerCall {
  // Not read by the callback, but keeps the environment alive until done has run, even if the
  // caller drops it.
  std::shared_ptr<WebKitEnvironment> environment;
  std::shared_ptr<WebKitController> controller;
  Environment::ControllerDone done;
};

}  // namespace

WebKitBackend::WebKitBackend(GtkOverlay* overlay, std::string web_process_folder)
    : overlay_(RefObject(overlay)), web_process_folder_(std::move(web_process_folder)) {}

ResultCode WebKitBackend::CreateEnvironment(const EnvironmentOptions& options, EnvironmentDone done) {
  // On this path done is not called; the caller learns of the failure from the result.
  if (!overlay_) {
    return kFail;
  }
  auto context = std::make_shared<BrowserContext>(options, web_process_folder_);
  auto* call = new EnvironmentCall{
      std::make_shared<WebKitEnvironment>(overlay_.get(), std::move(context)), std::move(done)};
  // Completions never run inside the call that started them.
  g_idle_add_once(
      [](gpointer pending) {
        std::unique_ptr<EnvironmentCall> finished(static_cast<EnvironmentCall*>(pending));
        finished->done(kOk, finished->environment);
      },
      call);
  return kOk;
}

WebKitEnvironment::WebKitEnvironment(GtkOverlay* overlay, std::shared_ptr<BrowserContext> context)
    : overlay_(RefObject(overlay)), context_(std::move(context)) {}

ResultCode WebKitEnvironment::CreateController(ControllerDone done) {
  auto page = std::make_shared<WebKitPage>(context_);
  auto controller = std::make_shared<WebKitController>(overlay_.get(), std::move(page));
  // shared_from_this needs an environment owned by a shared_ptr, as CreateEnvironment makes it;
  // otherwise it throws.
  auto* call = new ControllerCall{shared_from_this(), std::move(controller), std::move(done)};
  g_idle_add_once(
      [](gpointer pending) {
        std::unique_ptr<ControllerCall> finished(static_cast<ControllerCall*>(pending));
        finished->done(kOk, finished->controller);
      },
      call);
  return kOk;
}

WebKitController::WebKitController(GtkOverlay* overlay, std::shared_ptr<WebKitPage> page)
    : overlay_(RefObject(overlay)), page_(std::move(page)) {
  container_ = GTK_WIDGET(g_object_new(tilvesen_browser_bin_get_type(), nullptr));
  TILVESEN_BROWSER_BIN(container_)->owner = this;
  gtk_widget_set_parent(GTK_WIDGET(page_->widget()), container_);
  gtk_widget_set_hexpand(container_, TRUE);
  gtk_widget_set_vexpand(container_, TRUE);
  gtk_overlay_add_overlay(overlay_.get(), container_);
  // The signal carries a raw pointer, so Close has to disconnect it before the controller is gone.
  g_signal_connect(overlay_.get(), "get-child-position", G_CALLBACK(OnChildPosition), this);
}

WebKitController::~WebKitController() { Close(); }

// The page stops first. Then the overlay's signal and the owner pointer are cut, so that removing
// the container cannot call back into the controller. Removal drops the overlay's reference, which
// may free the container, so the pointer is cleared last.
void WebKitController::Close() {
  if (closed_) {
    return;
  }
  closed_ = true;
  page_->Shutdown();
  g_signal_handlers_disconnect_by_data(overlay_.get(), this);
  TILVESEN_BROWSER_BIN(container_)->owner = nullptr;
  gtk_overlay_remove_overlay(overlay_.get(), container_);
  container_ = nullptr;
}

gboolean WebKitController::OnChildPosition(GtkOverlay*, GtkWidget* child,
                                           GdkRectangle* allocation, gpointer data) {
  auto* self = static_cast<WebKitController*>(data);
  // The overlay asks for its other overlay children too. FALSE, also while no bounds are set,
  // leaves the child to its own alignment.
  if (child != self->container_ || !self->bounds_) {
    return FALSE;
  }
  allocation->x = self->bounds_->x;
  allocation->y = self->bounds_->y;
  allocation->width = self->bounds_->width;
  allocation->height = self->bounds_->height;
  return TRUE;
}

void WebKitController::SetIsVisible(bool visible) {
  if (!closed_) {
    gtk_widget_set_visible(container_, visible);
  }
}

void WebKitController::SetBounds(const Rect& bounds) {
  if (closed_) {
    return;
  }
  bounds_ = bounds;
  // The new bounds take effect at the next layout, when the overlay asks OnChildPosition again.
  gtk_widget_queue_resize(container_);
}

void WebKitController::MoveFocus(MoveFocusReason reason) {
  if (closed_) {
    return;
  }
  gtk_widget_grab_focus(GTK_WIDGET(page_->widget()));
  // A programmatic move leaves the focus where the page had it; the other reasons tell the page
  // which way the focus came in.
  if (reason != MoveFocusReason::Programmatic) {
    page_->FocusEdge(reason);
  }
}

void WebKitController::SetDefaultBackgroundColor(Color color) {
  if (closed_) {
    return;
  }
  // GDK wants components from 0 to 1, so 255 becomes 1 and 128 about 0.502.
  const GdkRGBA rgba{color.r / 255.0F, color.g / 255.0F, color.b / 255.0F, color.a / 255.0F};
  webkit_web_view_set_background_color(page_->widget(), &rgba);
}

void WebKitController::AddMoveFocusRequestedHandler(Handler<MoveFocusRequestedArgs> handler) {
  move_focus_requested_.push_back(std::move(handler));
}

// The handlers share one args object, and a later one still runs after an earlier one has set
// handled. The copy lets a handler add another without upsetting the loop.
bool WebKitController::FocusLeaving(MoveFocusReason reason) {
  MoveFocusRequestedArgs args{reason};
  const auto copy = move_focus_requested_;
  for (const auto& handler : copy) {
    handler(args);
  }
  return args.handled;
}

}  // namespace tilvesen::browser
