#include "src/update/update_dialog.h"

#include <gtk/gtk-a11y.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/gobject_ptr.h"

// The card: a box that screen readers hear as a modal dialog.
G_DECLARE_FINAL_TYPE(TilvesenUpdateCard, tilvesen_update_card, TILVESEN, UPDATE_CARD, GtkBox)

struct _TilvesenUpdateCard {
  GtkBox parent_instance;
};

G_DEFINE_FINAL_TYPE(TilvesenUpdateCard, tilvesen_update_card, GTK_TYPE_BOX)

G_DECLARE_FINAL_TYPE(TilvesenUpdateCardAccessible, tilvesen_update_card_accessible, TILVESEN, UPDATE_CARD_ACCESSIBLE,
                     GtkContainerAccessible)

struct _TilvesenUpdateCardAccessible {
  GtkContainerAccessible parent_instance;
};

G_DEFINE_FINAL_TYPE(TilvesenUpdateCardAccessible, tilvesen_update_card_accessible, GTK_TYPE_CONTAINER_ACCESSIBLE)

namespace {

AtkStateSet* cardStates(AtkObject* accessible) {
  AtkStateSet* states = ATK_OBJECT_CLASS(tilvesen_update_card_accessible_parent_class)->ref_state_set(accessible);
  if (gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible)) != nullptr) {
    atk_state_set_add_state(states, ATK_STATE_MODAL);
  }
  return states;
}

}  // namespace

static void tilvesen_update_card_accessible_class_init(TilvesenUpdateCardAccessibleClass* klass) {
  ATK_OBJECT_CLASS(klass)->ref_state_set = cardStates;
}

static void tilvesen_update_card_accessible_init(TilvesenUpdateCardAccessible*) {}

static void tilvesen_update_card_class_init(TilvesenUpdateCardClass* klass) {
  GtkWidgetClass* widgetClass = GTK_WIDGET_CLASS(klass);
  // The type first: setting it resets the role.
  gtk_widget_class_set_accessible_type(widgetClass, tilvesen_update_card_accessible_get_type());
  gtk_widget_class_set_accessible_role(widgetClass, ATK_ROLE_DIALOG);
}

static void tilvesen_update_card_init(TilvesenUpdateCard*) {}

namespace tilvesen {

// Set on the context while a dialog is open in it.
constexpr char kOpenKey[] = "tilvesen-update-dialog-open";

namespace {

// Keyboard traversal does not enter a widget while this handler stops it.
gboolean refuseFocus(GtkWidget* widget, GtkDirectionType, gpointer) {
  g_signal_stop_emission_by_name(widget, "focus");
  return FALSE;
}

// True while `widget` is in a window that is not being taken apart.
bool inLiveWindow(GtkWidget* widget) {
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  return gtk_widget_is_toplevel(top) && !gtk_widget_in_destruction(top) && !gtk_widget_in_destruction(widget);
}

}  // namespace

struct UpdateDialog::State {
  GtkOverlay* context = nullptr;  // borrowed; the barrier is its child while open
  GtkWidget* barrier = nullptr;   // owned by the context while open
  GtkWidget* card = nullptr;
  GtkWidget* heading = nullptr;
  GtkWidget* message = nullptr;
  GtkWidget* primary = nullptr;
  GtkWidget* secondary = nullptr;
  std::function<void()> onPrimary;
  bool dismissible = false;
  // Kept for as long as the barrier lives: a GTK 3 widget does not own its gestures.
  engine::GObjectPtr<GtkGesture> click;

  bool open = false;
  std::optional<bool> result;
  std::coroutine_handle<> waiter;
  guint resumeSource = 0;
  // What lies below the dialog, kept from the keyboard focus while it shows.
  struct Blocked {
    engine::GObjectPtr<GtkWidget> widget;
    bool couldFocus;
    gulong focusHandler;
  };
  std::vector<Blocked> blocked;
  GWeakRef previousFocus;
  // Watches every widget's new parent, so that what the context gains later stays below the dialog.
  gulong parentHook = 0;

  State() { g_weak_ref_init(&previousFocus, nullptr); }
  ~State() {
    if (resumeSource != 0) {
      g_source_remove(resumeSource);
    }
    g_weak_ref_clear(&previousFocus);
  }

  bool canBeDismissed() const { return secondary != nullptr; }

  // What lies below must not take the focus; the dialog stays the topmost layer.
  void coverSiblings() {
    GtkWidget* parent = GTK_WIDGET(context);
    // Nothing to keep in order while the view is being taken apart.
    if (!open || barrier == nullptr || gtk_widget_get_parent(barrier) != parent || !inLiveWindow(parent)) {
      return;
    }
    GList* children = gtk_container_get_children(GTK_CONTAINER(parent));
    for (GList* item = children; item != nullptr; item = item->next) {
      auto* child = static_cast<GtkWidget*>(item->data);
      const bool known = std::any_of(blocked.begin(), blocked.end(),
                                     [child](const Blocked& entry) { return entry.widget.get() == child; });
      if (child == barrier || known) {
        continue;
      }
      const bool couldFocus = gtk_widget_get_can_focus(child);
      if (couldFocus) {
        gtk_widget_set_can_focus(child, FALSE);
      }
      // Containers take the focus into their children whatever their own can-focus says.
      const gulong handler = g_signal_connect(child, "focus", G_CALLBACK(refuseFocus), nullptr);
      blocked.push_back({engine::RefObject(child), couldFocus, handler});
    }
    GList* last = g_list_last(children);
    const bool onTop = last != nullptr && last->data == barrier;
    g_list_free(children);
    if (!onTop) {
      gtk_overlay_reorder_overlay(context, barrier, -1);
    }
  }

  static gboolean onParentSet(GSignalInvocationHint*, guint count, const GValue* values, gpointer data) {
    auto* self = static_cast<State*>(data);
    if (count > 0 && G_VALUE_HOLDS(&values[0], GTK_TYPE_WIDGET)) {
      auto* widget = static_cast<GtkWidget*>(g_value_get_object(&values[0]));
      if (gtk_widget_get_parent(widget) == GTK_WIDGET(self->context)) {
        self->coverSiblings();
      }
    }
    return TRUE;
  }

  // Closes with `value` (first close wins) and takes the layer out of the context.
  void close(std::optional<bool> value) {
    if (!open) {
      return;
    }
    finish(value);
    GtkWidget* layer = std::exchange(barrier, nullptr);
    if (layer != nullptr && gtk_widget_get_parent(layer) == GTK_WIDGET(context)) {
      gtk_container_remove(GTK_CONTAINER(context), layer);
    }
  }

  // Records the outcome, gives the view below its focus back and wakes the waiter from the loop,
  // never from inside a GTK handler or a dispose.
  void finish(std::optional<bool> value) {
    if (!open) {
      return;
    }
    open = false;
    result = value;
    if (parentHook != 0) {
      g_signal_remove_emission_hook(g_signal_lookup("parent-set", GTK_TYPE_WIDGET), parentHook);
      parentHook = 0;
    }
    g_object_set_data(G_OBJECT(context), kOpenKey, nullptr);
    for (Blocked& entry : blocked) {
      // A widget destroyed with the view has lost its handlers already.
      if (g_signal_handler_is_connected(entry.widget.get(), entry.focusHandler)) {
        g_signal_handler_disconnect(entry.widget.get(), entry.focusHandler);
      }
      if (entry.couldFocus) {
        gtk_widget_set_can_focus(entry.widget.get(), TRUE);
      }
    }
    blocked.clear();
    if (const engine::GObjectPtr<GtkWidget> focus(static_cast<GtkWidget*>(g_weak_ref_get(&previousFocus))); focus) {
      if (inLiveWindow(focus.get())) {
        gtk_widget_grab_focus(focus.get());
      }
    }
    if (waiter && resumeSource == 0) {
      resumeSource = g_idle_add(&State::resume, this);
    }
  }

  static gboolean resume(gpointer data) {
    auto* self = static_cast<State*>(data);
    self->resumeSource = 0;
    if (auto waiting = std::exchange(self->waiter, {})) {
      waiting.resume();
    }
    return G_SOURCE_REMOVE;
  }

  void pressPrimary() {
    if (!open) {
      return;
    }
    if (onPrimary) {
      onPrimary();
      return;
    }
    close(true);
  }
};

namespace {

using State = UpdateDialog::State;

bool isBack(guint keyval, GdkModifierType modifiers) {
  const bool alt = (modifiers & GDK_MOD1_MASK) != 0;
  return keyval == GDK_KEY_Back || (alt && (keyval == GDK_KEY_Left || keyval == GDK_KEY_KP_Left));
}

// Keys the focused button leaves alone come up to the barrier.
gboolean onKey(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* state = static_cast<State*>(data);
  if (event->keyval == GDK_KEY_Escape) {
    if (state->dismissible && state->canBeDismissed()) {
      state->close(std::nullopt);
    }
    return TRUE;
  }
  if (isBack(event->keyval, static_cast<GdkModifierType>(event->state))) {
    if (state->canBeDismissed()) {
      state->close(std::nullopt);
    }
    return TRUE;
  }
  return FALSE;
}

bool insideCard(const State& state, double x, double y) {
  int left = 0;
  int top = 0;
  if (!gtk_widget_translate_coordinates(state.card, state.barrier, 0, 0, &left, &top)) {
    return false;
  }
  return x >= left && y >= top && x < left + gtk_widget_get_allocated_width(state.card) &&
         y < top + gtk_widget_get_allocated_height(state.card);
}

// Presses outside the card, and the mouse's back button anywhere, stop at the barrier: nothing
// below, nor the view's own back handling, sees them. The card's buttons keep their own presses.
void onBarrierPressed(GtkGestureMultiPress* gesture, int, double x, double y, gpointer data) {
  const auto* state = static_cast<const State*>(data);
  const guint button = gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(gesture));
  if (button == 8 || !insideCard(*state, x, y)) {
    gtk_gesture_set_state(GTK_GESTURE(gesture), GTK_EVENT_SEQUENCE_CLAIMED);
  }
}

// A click on the barrier, outside the card; the mouse's back button counts as back.
void onBarrierReleased(GtkGestureMultiPress* gesture, int, double x, double y, gpointer data) {
  auto* state = static_cast<State*>(data);
  const guint button = gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(gesture));
  if (button == 8) {
    if (state->canBeDismissed()) {
      state->close(std::nullopt);
    }
    return;
  }
  if (button != GDK_BUTTON_PRIMARY || !state->dismissible || !state->canBeDismissed()) {
    return;
  }
  if (!insideCard(*state, x, y)) {
    state->close(std::nullopt);
  }
}

void onPrimaryClicked(GtkButton*, gpointer data) { static_cast<State*>(data)->pressPrimary(); }
void onSecondaryClicked(GtkButton*, gpointer data) { static_cast<State*>(data)->close(false); }

// The barrier's going ends the dialog. Its handler holds one reference to the state, dropped
// once the barrier's handlers are.
void onBarrierDestroyed(GtkWidget*, gpointer data) {
  State& state = **static_cast<std::shared_ptr<State>*>(data);
  state.finish(std::nullopt);
  state.click.reset();
  state.barrier = state.card = state.heading = state.message = state.primary = state.secondary = nullptr;
}

void releaseState(gpointer data, GClosure*) { delete static_cast<std::shared_ptr<State>*>(data); }

GtkWidget* label(const std::string& text, const char* cssClass) {
  GtkWidget* widget = GTK_WIDGET(g_object_new(GTK_TYPE_LABEL, "label", text.c_str(), "wrap", TRUE, "wrap-mode",
                                              PANGO_WRAP_WORD_CHAR, "xalign", 0.0f, "max-width-chars", 40, nullptr));
  gtk_style_context_add_class(gtk_widget_get_style_context(widget), cssClass);
  return widget;
}

void addClass(GtkWidget* widget, const char* name) {
  gtk_style_context_add_class(gtk_widget_get_style_context(widget), name);
}

}  // namespace

UpdateDialog::Shown UpdateDialog::show(GtkOverlay* context, UpdateDialog dialog, bool barrierDismissible) {
  auto state = std::make_shared<State>();
  state->context = context;
  state->onPrimary = std::move(dialog.onPrimary);
  state->dismissible = barrierDismissible;

  // An event box: the barrier has a window of its own, so it takes the pointer over everything below.
  state->barrier = gtk_event_box_new();
  addClass(state->barrier, "update-barrier");
  gtk_widget_set_hexpand(state->barrier, TRUE);
  gtk_widget_set_vexpand(state->barrier, TRUE);

  state->card = GTK_WIDGET(
      g_object_new(tilvesen_update_card_get_type(), "orientation", GTK_ORIENTATION_VERTICAL, "spacing", 16, nullptr));
  addClass(state->card, "update-dialog");
  gtk_widget_set_halign(state->card, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(state->card, GTK_ALIGN_CENTER);
  gtk_widget_set_vexpand(state->card, TRUE);
  gtk_widget_set_size_request(state->card, 280, -1);
  gtk_widget_set_margin_start(state->card, 40);
  gtk_widget_set_margin_end(state->card, 40);
  gtk_widget_set_margin_top(state->card, 24);
  gtk_widget_set_margin_bottom(state->card, 24);

  state->heading = label(dialog.title, "update-dialog-title");
  state->message = label(dialog.message, "update-dialog-message");
  gtk_box_pack_start(GTK_BOX(state->card), state->heading, FALSE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(state->card), state->message, FALSE, TRUE, 0);

  GtkWidget* actions = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_halign(actions, GTK_ALIGN_END);
  gtk_widget_set_margin_top(actions, 8);
  if (dialog.secondaryLabel) {
    state->secondary = gtk_button_new_with_label(dialog.secondaryLabel->c_str());
    addClass(state->secondary, "text");
    g_signal_connect(state->secondary, "clicked", G_CALLBACK(onSecondaryClicked), state.get());
    gtk_box_pack_start(GTK_BOX(actions), state->secondary, FALSE, FALSE, 0);
  }
  state->primary = gtk_button_new_with_label(dialog.primaryLabel.c_str());
  addClass(state->primary, "filled");
  g_signal_connect(state->primary, "clicked", G_CALLBACK(onPrimaryClicked), state.get());
  gtk_box_pack_start(GTK_BOX(actions), state->primary, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(state->card), actions, FALSE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(state->barrier), state->card);
  gtk_widget_show_all(state->barrier);

  // Screen readers hear a modal dialog named by its heading and described by its message.
  AtkObject* card = gtk_widget_get_accessible(state->card);
  AtkObject* heading = gtk_widget_get_accessible(state->heading);
  AtkObject* message = gtk_widget_get_accessible(state->message);
  atk_object_set_role(heading, ATK_ROLE_HEADING);
  atk_object_set_name(card, dialog.title.c_str());
  atk_object_add_relationship(card, ATK_RELATION_LABELLED_BY, heading);
  atk_object_add_relationship(heading, ATK_RELATION_LABEL_FOR, card);
  atk_object_add_relationship(card, ATK_RELATION_DESCRIBED_BY, message);
  atk_object_add_relationship(message, ATK_RELATION_DESCRIPTION_FOR, card);

  g_signal_connect(state->barrier, "key-press-event", G_CALLBACK(onKey), state.get());
  state->click.reset(gtk_gesture_multi_press_new(state->barrier));
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(state->click.get()), 0);
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(state->click.get()), GTK_PHASE_BUBBLE);
  g_signal_connect(state->click.get(), "pressed", G_CALLBACK(onBarrierPressed), state.get());
  g_signal_connect(state->click.get(), "released", G_CALLBACK(onBarrierReleased), state.get());
  g_signal_connect_data(state->barrier, "destroy", G_CALLBACK(onBarrierDestroyed), new std::shared_ptr<State>(state),
                        releaseState, G_CONNECT_DEFAULT);

  state->open = true;
  if (GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(context)); GTK_IS_WINDOW(window)) {
    g_weak_ref_set(&state->previousFocus, gtk_window_get_focus(GTK_WINDOW(window)));
  }
  gtk_overlay_add_overlay(context, state->barrier);
  g_object_set_data(G_OBJECT(context), kOpenKey, state.get());
  state->coverSiblings();
  state->parentHook = g_signal_add_emission_hook(g_signal_lookup("parent-set", GTK_TYPE_WIDGET), 0, &State::onParentSet,
                                                 state.get(), nullptr);
  gtk_widget_grab_focus(state->primary);
  return Shown(state);
}

UpdateDialog::Shown::Closed::~Closed() {
  if (_state) {
    _state->waiter = {};
  }
}

bool UpdateDialog::Shown::Closed::await_ready() const noexcept { return !_state->open; }

void UpdateDialog::Shown::Closed::await_suspend(std::coroutine_handle<> awaiting) noexcept {
  _state->waiter = awaiting;
}

std::optional<bool> UpdateDialog::Shown::Closed::await_resume() const noexcept { return _state->result; }

bool UpdateDialog::Shown::isOpen() const { return _state->open; }

bool UpdateDialog::isShowing(GtkOverlay* context) {
  return context != nullptr && g_object_get_data(G_OBJECT(context), kOpenKey) != nullptr;
}

void UpdateDialog::Shown::retitle(const std::string& title, const std::string& message, const std::string& primaryLabel,
                                  const std::optional<std::string>& secondaryLabel) {
  if (!_state->open) {
    return;
  }
  gtk_label_set_text(GTK_LABEL(_state->heading), title.c_str());
  gtk_label_set_text(GTK_LABEL(_state->message), message.c_str());
  gtk_button_set_label(GTK_BUTTON(_state->primary), primaryLabel.c_str());
  if (_state->secondary != nullptr && secondaryLabel) {
    gtk_button_set_label(GTK_BUTTON(_state->secondary), secondaryLabel->c_str());
  }
  atk_object_set_name(gtk_widget_get_accessible(_state->card), title.c_str());
}

GtkWidget* UpdateDialog::Shown::barrier() const { return _state->barrier; }
GtkWidget* UpdateDialog::Shown::card() const { return _state->card; }
GtkWidget* UpdateDialog::Shown::heading() const { return _state->heading; }
GtkWidget* UpdateDialog::Shown::messageLabel() const { return _state->message; }
GtkWidget* UpdateDialog::Shown::primaryButton() const { return _state->primary; }
GtkWidget* UpdateDialog::Shown::secondaryButton() const { return _state->secondary; }

}  // namespace tilvesen
