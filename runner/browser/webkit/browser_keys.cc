#include "browser/webkit/browser_keys.h"

#include <utility>
#include <vector>

#include "browser/webkit/browser_page.h"
#include "engine/gobject_ptr.h"

namespace tilvesen::browser {
namespace {

// A key of a non-Latin layout (Arabic, say) counts as its Latin letter.
KeyCommand CommandForEvent(GtkEventControllerKey* controller, guint keyval, guint keycode,
                           GdkModifierType state) {
  const KeyCommand command = CommandForKey(keyval, state);
  GdkEvent* event = gtk_event_controller_get_current_event(GTK_EVENT_CONTROLLER(controller));
  if (command != KeyCommand::None || event == nullptr) {
    return command;
  }
  GdkKeymapKey* keys = nullptr;
  guint* keyvals = nullptr;
  int count = 0;
  if (!gdk_display_map_keycode(gdk_event_get_display(event), keycode, &keys, &keyvals, &count)) {
    return command;
  }
  std::vector<KeyInLayout> layouts;
  for (int i = 0; i < count; ++i) {
    layouts.push_back({keys[i].group, keys[i].level, keyvals[i]});
  }
  g_free(keys);
  g_free(keyvals);
  const guint latin = LatinKeyvalFor(keyval, layouts.data(), count);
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
  GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(view));
  if (root == nullptr || !GTK_IS_WINDOW(root)) {
    return G_SOURCE_REMOVE;
  }
  engine::GObjectPtr<WebKitPrintOperation> operation(webkit_print_operation_new(view));
  // Returns once the dialog is closed; printing then goes on until "finished".
  if (webkit_print_operation_run_dialog(operation.get(), GTK_WINDOW(root)) ==
      WEBKIT_PRINT_OPERATION_RESPONSE_PRINT) {
    g_signal_connect(operation.release(), "finished", G_CALLBACK(OnPrintFinished), nullptr);
  }
  return G_SOURCE_REMOVE;
}

}  // namespace

BrowserKeys::BrowserKeys(GtkWidget* container, BrowserPage& page, std::function<bool()> find)
    : container_(container),
      page_(page),
      find_(std::move(find)),
      keys_(gtk_event_controller_key_new()),
      keys_before_page_(gtk_event_controller_key_new()),
      buttons_(GTK_EVENT_CONTROLLER(gtk_gesture_click_new())),
      wheel_(gtk_event_controller_scroll_new(static_cast<GtkEventControllerScrollFlags>(
          GTK_EVENT_CONTROLLER_SCROLL_VERTICAL | GTK_EVENT_CONTROLLER_SCROLL_DISCRETE))) {
  // Keys the page left unhandled come back to the container.
  gtk_event_controller_set_propagation_phase(keys_, GTK_PHASE_BUBBLE);
  g_signal_connect(keys_, "key-pressed", G_CALLBACK(OnKeyPressed), this);
  gtk_widget_add_controller(container_, keys_);
  gtk_event_controller_set_propagation_phase(keys_before_page_, GTK_PHASE_CAPTURE);
  g_signal_connect(keys_before_page_, "key-pressed", G_CALLBACK(OnKeyPressed), this);
  gtk_widget_add_controller(container_, keys_before_page_);

  // The engine hands neither back, so they are taken before the page sees them.
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(buttons_), 0);
  gtk_event_controller_set_propagation_phase(buttons_, GTK_PHASE_CAPTURE);
  g_signal_connect(buttons_, "pressed", G_CALLBACK(OnButtonPressed), this);
  gtk_widget_add_controller(container_, buttons_);

  gtk_event_controller_set_propagation_phase(wheel_, GTK_PHASE_CAPTURE);
  g_signal_connect(wheel_, "scroll", G_CALLBACK(OnScroll), this);
  gtk_widget_add_controller(container_, wheel_);
}

BrowserKeys::~BrowserKeys() {
  for (GtkEventController* controller : {keys_, keys_before_page_, buttons_, wheel_}) {
    g_signal_handlers_disconnect_by_data(controller, this);
    gtk_widget_remove_controller(container_, controller);
  }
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

gboolean BrowserKeys::OnKeyPressed(GtkEventControllerKey* controller, guint keyval, guint keycode,
                                   GdkModifierType state, gpointer data) {
  auto* self = static_cast<BrowserKeys*>(data);
  const KeyCommand command = CommandForEvent(controller, keyval, keycode, state);
  const bool before_page = gtk_event_controller_get_propagation_phase(
                               GTK_EVENT_CONTROLLER(controller)) == GTK_PHASE_CAPTURE;
  if (IsTakenBeforePage(command) != before_page) {
    return FALSE;
  }
  return self->Run(command) ? TRUE : FALSE;
}

void BrowserKeys::OnButtonPressed(GtkGestureClick* gesture, int, double, double, gpointer data) {
  auto* self = static_cast<BrowserKeys*>(data);
  const guint button = gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(gesture));
  if (self->Run(CommandForButton(button))) {
    gtk_gesture_set_state(GTK_GESTURE(gesture), GTK_EVENT_SEQUENCE_CLAIMED);
  } else {
    gtk_gesture_set_state(GTK_GESTURE(gesture), GTK_EVENT_SEQUENCE_DENIED);
  }
}

gboolean BrowserKeys::OnScroll(GtkEventControllerScroll* controller, double, double dy,
                               gpointer data) {
  auto* self = static_cast<BrowserKeys*>(data);
  const auto state = gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(controller));
  const auto mods = static_cast<GdkModifierType>(
      state & (GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_ALT_MASK | GDK_SUPER_MASK));
  if (mods != GDK_CONTROL_MASK || dy == 0) {
    return FALSE;
  }
  return self->Run(dy < 0 ? KeyCommand::ZoomIn : KeyCommand::ZoomOut) ? TRUE : FALSE;
}

}  // namespace tilvesen::browser
