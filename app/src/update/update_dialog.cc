#include "src/update/update_dialog.h"

#include <utility>
#include <vector>

#include "engine/gobject_ptr.h"

namespace tilvesen {

// Set on the context while a dialog is open in it.
constexpr char kOpenKey[] = "tilvesen-update-dialog-open";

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

  bool open = false;
  std::optional<bool> result;
  std::coroutine_handle<> waiter;
  guint resumeSource = 0;
  // What could take the focus below the dialog, made unfocusable while it shows.
  std::vector<engine::GObjectPtr<GtkWidget>> blocked;
  GWeakRef previousFocus;
  // The context's children, watched so that what is added later stays below the dialog.
  GListModel* children = nullptr;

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
    if (!open || barrier == nullptr || gtk_widget_get_parent(barrier) != parent ||
        gtk_widget_get_root(parent) == nullptr) {
      return;
    }
    for (GtkWidget* child = gtk_widget_get_first_child(parent); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
      if (child != barrier && gtk_widget_get_can_focus(child)) {
        gtk_widget_set_can_focus(child, FALSE);
        blocked.push_back(engine::RefObject(child));
      }
    }
    if (gtk_widget_get_last_child(parent) != barrier) {
      gtk_widget_insert_before(barrier, parent, nullptr);
    }
  }

  static void onChildrenChanged(GListModel*, guint, guint, guint, gpointer data) {
    static_cast<State*>(data)->coverSiblings();
  }

  // Closes with `value` (first close wins) and takes the layer out of the context.
  void close(std::optional<bool> value) {
    if (!open) {
      return;
    }
    finish(value);
    GtkWidget* layer = std::exchange(barrier, nullptr);
    if (layer != nullptr && gtk_widget_get_parent(layer) == GTK_WIDGET(context)) {
      gtk_overlay_remove_overlay(context, layer);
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
    if (children != nullptr) {
      g_signal_handlers_disconnect_by_data(children, this);
      g_clear_object(&children);
    }
    g_object_set_data(G_OBJECT(context), kOpenKey, nullptr);
    for (auto& widget : blocked) {
      gtk_widget_set_can_focus(widget.get(), TRUE);
    }
    blocked.clear();
    if (const engine::GObjectPtr<GtkWidget> focus(static_cast<GtkWidget*>(g_weak_ref_get(&previousFocus))); focus) {
      if (gtk_widget_get_root(focus.get()) != nullptr) {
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
  const bool alt = (modifiers & GDK_ALT_MASK) != 0;
  return keyval == GDK_KEY_Back || (alt && (keyval == GDK_KEY_Left || keyval == GDK_KEY_KP_Left));
}

gboolean onKey(GtkEventControllerKey*, guint keyval, guint, GdkModifierType modifiers, gpointer data) {
  auto* state = static_cast<State*>(data);
  if (keyval == GDK_KEY_Escape) {
    if (state->dismissible && state->canBeDismissed()) {
      state->close(std::nullopt);
    }
    return TRUE;
  }
  if (isBack(keyval, modifiers)) {
    if (state->canBeDismissed()) {
      state->close(std::nullopt);
    }
    return TRUE;
  }
  return FALSE;
}

bool insideCard(const State& state, double x, double y) {
  graphene_rect_t bounds;
  const graphene_point_t point = GRAPHENE_POINT_INIT(static_cast<float>(x), static_cast<float>(y));
  return gtk_widget_compute_bounds(state.card, state.barrier, &bounds) && graphene_rect_contains_point(&bounds, &point);
}

// Presses outside the card, and the mouse's back button anywhere, stop at the barrier: nothing
// below, nor the view's own back handling, sees them. The card's buttons keep their own presses.
void onBarrierPressed(GtkGestureClick* gesture, int, double x, double y, gpointer data) {
  const auto* state = static_cast<const State*>(data);
  const guint button = gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(gesture));
  if (button == 8 || !insideCard(*state, x, y)) {
    gtk_gesture_set_state(GTK_GESTURE(gesture), GTK_EVENT_SEQUENCE_CLAIMED);
  }
}

// A click on the barrier, outside the card; the mouse's back button counts as back.
void onBarrierReleased(GtkGestureClick* gesture, int, double x, double y, gpointer data) {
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

// The barrier owns one reference to the state; its going ends the dialog.
void releaseState(gpointer data) {
  auto* held = static_cast<std::shared_ptr<State>*>(data);
  State& state = **held;
  state.finish(std::nullopt);
  state.barrier = state.card = state.heading = state.message = state.primary = state.secondary = nullptr;
  delete held;
}

GtkWidget* label(const std::string& text, const char* cssClass, GtkAccessibleRole role) {
  GtkWidget* widget = GTK_WIDGET(g_object_new(GTK_TYPE_LABEL, "accessible-role", role, "label", text.c_str(), "wrap",
                                              TRUE, "wrap-mode", PANGO_WRAP_WORD_CHAR, "xalign", 0.0f, "max-width-chars",
                                              40, nullptr));
  gtk_widget_add_css_class(widget, cssClass);
  return widget;
}

}  // namespace

UpdateDialog::Shown UpdateDialog::show(GtkOverlay* context, UpdateDialog dialog, bool barrierDismissible) {
  auto state = std::make_shared<State>();
  state->context = context;
  state->onPrimary = std::move(dialog.onPrimary);
  state->dismissible = barrierDismissible;

  state->barrier = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_add_css_class(state->barrier, "update-barrier");
  gtk_widget_set_hexpand(state->barrier, TRUE);
  gtk_widget_set_vexpand(state->barrier, TRUE);

  state->card = GTK_WIDGET(g_object_new(GTK_TYPE_BOX, "accessible-role", GTK_ACCESSIBLE_ROLE_DIALOG, "orientation",
                                        GTK_ORIENTATION_VERTICAL, "spacing", 16, nullptr));
  gtk_widget_add_css_class(state->card, "update-dialog");
  gtk_widget_set_halign(state->card, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(state->card, GTK_ALIGN_CENTER);
  gtk_widget_set_vexpand(state->card, TRUE);
  gtk_widget_set_size_request(state->card, 280, -1);
  gtk_widget_set_margin_start(state->card, 40);
  gtk_widget_set_margin_end(state->card, 40);
  gtk_widget_set_margin_top(state->card, 24);
  gtk_widget_set_margin_bottom(state->card, 24);

  state->heading = label(dialog.title, "update-dialog-title", GTK_ACCESSIBLE_ROLE_HEADING);
  state->message = label(dialog.message, "update-dialog-message", GTK_ACCESSIBLE_ROLE_LABEL);
  gtk_box_append(GTK_BOX(state->card), state->heading);
  gtk_box_append(GTK_BOX(state->card), state->message);

  GtkWidget* actions = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_halign(actions, GTK_ALIGN_END);
  gtk_widget_set_margin_top(actions, 8);
  if (dialog.secondaryLabel) {
    state->secondary = gtk_button_new_with_label(dialog.secondaryLabel->c_str());
    gtk_widget_add_css_class(state->secondary, "text");
    g_signal_connect(state->secondary, "clicked", G_CALLBACK(onSecondaryClicked), state.get());
    gtk_box_append(GTK_BOX(actions), state->secondary);
  }
  state->primary = gtk_button_new_with_label(dialog.primaryLabel.c_str());
  gtk_widget_add_css_class(state->primary, "filled");
  g_signal_connect(state->primary, "clicked", G_CALLBACK(onPrimaryClicked), state.get());
  gtk_box_append(GTK_BOX(actions), state->primary);
  gtk_box_append(GTK_BOX(state->card), actions);
  gtk_box_append(GTK_BOX(state->barrier), state->card);

  // Screen readers hear a modal dialog named by its heading.
  gtk_accessible_update_property(GTK_ACCESSIBLE(state->card), GTK_ACCESSIBLE_PROPERTY_MODAL, TRUE,
                                 GTK_ACCESSIBLE_PROPERTY_LABEL, dialog.title.c_str(), -1);
  gtk_accessible_update_relation(GTK_ACCESSIBLE(state->card), GTK_ACCESSIBLE_RELATION_LABELLED_BY, state->heading,
                                 nullptr, GTK_ACCESSIBLE_RELATION_DESCRIBED_BY, state->message, nullptr, -1);

  GtkEventController* keys = gtk_event_controller_key_new();
  g_signal_connect(keys, "key-pressed", G_CALLBACK(onKey), state.get());
  gtk_widget_add_controller(state->barrier, keys);
  GtkGesture* click = gtk_gesture_click_new();
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(click), 0);
  g_signal_connect(click, "pressed", G_CALLBACK(onBarrierPressed), state.get());
  g_signal_connect(click, "released", G_CALLBACK(onBarrierReleased), state.get());
  gtk_widget_add_controller(state->barrier, GTK_EVENT_CONTROLLER(click));

  g_object_set_data_full(G_OBJECT(state->barrier), "tilvesen-update-dialog", new std::shared_ptr<State>(state),
                         releaseState);
  state->open = true;
  if (GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(context))) {
    g_weak_ref_set(&state->previousFocus, gtk_root_get_focus(root));
  }
  gtk_overlay_add_overlay(context, state->barrier);
  g_object_set_data(G_OBJECT(context), kOpenKey, state.get());
  state->coverSiblings();
  state->children = gtk_widget_observe_children(GTK_WIDGET(context));
  g_signal_connect(state->children, "items-changed", G_CALLBACK(&State::onChildrenChanged), state.get());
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

void UpdateDialog::Shown::retitle(const std::string& title, const std::string& message,
                                  const std::string& primaryLabel, const std::optional<std::string>& secondaryLabel) {
  if (!_state->open) {
    return;
  }
  gtk_label_set_text(GTK_LABEL(_state->heading), title.c_str());
  gtk_label_set_text(GTK_LABEL(_state->message), message.c_str());
  gtk_button_set_label(GTK_BUTTON(_state->primary), primaryLabel.c_str());
  if (_state->secondary != nullptr && secondaryLabel) {
    gtk_button_set_label(GTK_BUTTON(_state->secondary), secondaryLabel->c_str());
  }
  gtk_accessible_update_property(GTK_ACCESSIBLE(_state->card), GTK_ACCESSIBLE_PROPERTY_LABEL, title.c_str(), -1);
}

GtkWidget* UpdateDialog::Shown::barrier() const { return _state->barrier; }
GtkWidget* UpdateDialog::Shown::card() const { return _state->card; }
GtkWidget* UpdateDialog::Shown::heading() const { return _state->heading; }
GtkWidget* UpdateDialog::Shown::messageLabel() const { return _state->message; }
GtkWidget* UpdateDialog::Shown::primaryButton() const { return _state->primary; }
GtkWidget* UpdateDialog::Shown::secondaryButton() const { return _state->secondary; }

}  // namespace tilvesen
