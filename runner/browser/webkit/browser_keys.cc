#include "browser/webkit/browser_keys.h"

#include <cmath>
#include <utility>
#include <vector>

#include "browser/webkit/browser_page.h"
#include "engine/gobject_ptr.h"

namespace tilvesen::browser {
namespace {

// A key of a non-Latin layout (Arabic, say) counts as its Latin letter.
KeyCommand CommandForEvent(const GdkEventKey& event) {
  const auto state = static_cast<GdkModifierType>(event.state);
  const KeyCommand command = CommandForKey(event.keyval, state);
  if (command != KeyCommand::None) {
    return command;
  }
  GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(event.window));
  GdkKeymapKey* keys = nullptr;
  guint* keyvals = nullptr;
  int count = 0;
  if (keymap == nullptr || !gdk_keymap_get_entries_for_keycode(keymap, event.hardware_keycode,
                                                               &keys, &keyvals, &count)) {
    return command;
  }
  std::vector<KeyInLayout> layouts;
  for (int i = 0; i < count; ++i) {
    layouts.push_back({keys[i].group, keys[i].level, keyvals[i]});
  }
  g_free(keys);
  g_free(keyvals);
  const guint latin = LatinKeyvalFor(event.keyval, layouts.data(), count);
  return latin != 0 ? CommandForKey(latin, state) : command;
}

// The engine uses Alt with an arrow to scroll and never hands it back.
bool IsTakenBeforePage(KeyCommand command) {
  return command == KeyCommand::Back || command == KeyCommand::Forward;
}

// Set on the view from the key until its dialog closes: one dialog at a time.
constexpr char kPrinting[] = "tilvesen-printing";

using ViewRef = engine::GObjectPtr<WebKitWebView>;

// Takes back the reference the operation kept of itself while it printed, and drops it.
void OnPrintFinished(WebKitPrintOperation* operation) {
  engine::GObjectPtr<WebKitPrintOperation> finished(operation);
}

gboolean RunPrintDialog(gpointer data) {
  WebKitWebView* view = static_cast<ViewRef*>(data)->get();
  struct Done {
    WebKitWebView* view;
    ~Done() { g_object_set_data(G_OBJECT(view), kPrinting, nullptr); }
  } done{view};
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  if (toplevel == nullptr || !gtk_widget_is_toplevel(toplevel) || !GTK_IS_WINDOW(toplevel)) {
    return G_SOURCE_REMOVE;
  }
  engine::GObjectPtr<WebKitPrintOperation> operation(webkit_print_operation_new(view));
  // Returns once the dialog is closed; printing then goes on until "finished".
  if (webkit_print_operation_run_dialog(operation.get(), GTK_WINDOW(toplevel)) ==
      WEBKIT_PRINT_OPERATION_RESPONSE_PRINT) {
    g_signal_connect(operation.release(), "finished", G_CALLBACK(OnPrintFinished), nullptr);
  }
  return G_SOURCE_REMOVE;
}

constexpr auto kWheelModifiers = static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK |
                                                              GDK_MOD1_MASK | GDK_SUPER_MASK);

}  // namespace

BrowserKeys::BrowserKeys(GtkWidget* container, BrowserPage& page, std::function<bool()> find)
    : container_(container), view_(page.widget()), page_(page), find_(std::move(find)) {
  // "event" comes before the engine's own handlers of each kind of event. The engine hands back
  // neither Alt with an arrow nor the buttons and the wheel, so they are taken there.
  g_signal_connect(view_, "event", G_CALLBACK(OnEventBeforePage), this);
  g_signal_connect(container_, "key-press-event", G_CALLBACK(OnKeyAfterPage), this);
}

BrowserKeys::~BrowserKeys() {
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(container_, this);
}

bool BrowserKeys::Run(KeyCommand command) {
  const PageSettings& settings = page_.page_settings();
  if (command == KeyCommand::None ||
      !(IsZoomCommand(command) ? settings.zoom_control_enabled()
                               : settings.accelerator_keys_enabled())) {
    return false;
  }
  WebKitWebView* view = page_.widget();
  switch (command) {
    case KeyCommand::Reload:
      page_.Reload();
      break;
    case KeyCommand::ReloadBypassingCache:
      page_.ReloadBypassingCache();
      break;
    case KeyCommand::ZoomIn:
      Zoom(ZoomStep(webkit_web_view_get_zoom_level(view), 1));
      break;
    case KeyCommand::ZoomOut:
      Zoom(ZoomStep(webkit_web_view_get_zoom_level(view), -1));
      break;
    case KeyCommand::ZoomReset:
      Zoom(1.0);
      break;
    case KeyCommand::Back:
      page_.GoBack();
      break;
    case KeyCommand::Forward:
      page_.GoForward();
      break;
    case KeyCommand::Print:
      // Not inside the key's dispatch: the dialog runs a loop of its own until it closes.
      if (g_object_get_data(G_OBJECT(view), kPrinting) != nullptr) {
        break;
      }
      g_object_set_data(G_OBJECT(view), kPrinting, GINT_TO_POINTER(1));
      g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, RunPrintDialog, new ViewRef(engine::RefObject(view)),
                      [](gpointer data) { delete static_cast<ViewRef*>(data); });
      break;
    case KeyCommand::Find:
      return find_();
    case KeyCommand::None:
      return false;
  }
  return true;
}

void BrowserKeys::Zoom(double level) { webkit_web_view_set_zoom_level(page_.widget(), level); }

gboolean BrowserKeys::OnKeyAfterPage(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* self = static_cast<BrowserKeys*>(data);
  const KeyCommand command = CommandForEvent(*event);
  return !IsTakenBeforePage(command) && self->Run(command) ? TRUE : FALSE;
}

gboolean BrowserKeys::OnEventBeforePage(GtkWidget*, GdkEvent* event, gpointer data) {
  auto* self = static_cast<BrowserKeys*>(data);
  switch (event->type) {
    case GDK_KEY_PRESS: {
      const KeyCommand command = CommandForEvent(event->key);
      return IsTakenBeforePage(command) && self->Run(command) ? TRUE : FALSE;
    }
    case GDK_BUTTON_PRESS:
      if (self->Run(CommandForButton(event->button.button))) {
        self->taken_button_ = event->button.button;
        return TRUE;
      }
      return FALSE;
    // The rest of a click whose press was taken stays away from the page too.
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
      return event->button.button == self->taken_button_ ? TRUE : FALSE;
    case GDK_BUTTON_RELEASE:
      if (event->button.button == self->taken_button_) {
        self->taken_button_ = 0;
        return TRUE;
      }
      return FALSE;
    case GDK_SCROLL:
      return self->OnScroll(event->scroll) ? TRUE : FALSE;
    default:
      return FALSE;
  }
}

// Whole steps only: a smooth wheel's deltas add up until they make one.
bool BrowserKeys::OnScroll(const GdkEventScroll& scroll) {
  if ((scroll.state & kWheelModifiers) != GDK_CONTROL_MASK) {
    wheel_steps_ = 0;
    return false;
  }
  double dy = 0;
  switch (scroll.direction) {
    case GDK_SCROLL_UP:
      dy = -1;
      break;
    case GDK_SCROLL_DOWN:
      dy = 1;
      break;
    case GDK_SCROLL_SMOOTH:
      wheel_steps_ += scroll.delta_y;
      dy = std::trunc(wheel_steps_);
      wheel_steps_ -= dy;
      break;
    default:
      return false;
  }
  if (dy == 0) {
    return false;
  }
  return Run(dy < 0 ? KeyCommand::ZoomIn : KeyCommand::ZoomOut);
}

}  // namespace tilvesen::browser
