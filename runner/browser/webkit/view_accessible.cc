/*
 * Replaces two ATK class slots so that a web view's socket reports the states of its GTK widget.
 * The state slot first asks the function it displaced, then adds what the widget shows; the embed
 * slot takes the state slot back after a page is plugged in, since the bridge claims it at that
 * moment. The slots and the saved earlier functions are shared by the whole process, so a socket
 * is recognised as ours by a weak reference stored on it. Signal handlers on the widget send the
 * matching change events.
 */
#include "browser/webkit/view_accessible.h"

#include "engine/gobject_ptr.h"

namespace tilvesen::browser {
namespace {

// Set on the accessible; holds a GWeakRef to the widget, so the two objects do not keep each other
// alive.
constexpr char kWidgetKey[] = "tilvesen-view-widget";
// Set on the widget, not the accessible; only null or non-null matters.
constexpr char kReadyKey[] = "tilvesen-view-page-ready";

using RefStateSet = AtkStateSet* (*)(AtkObject*);
using Embed = void (*)(AtkSocket*, const gchar*);

// What the slots held before: the engine's states, then the bridge's; the bridge's plugging in.
RefStateSet earlier_ref_state_set = nullptr;
Embed earlier_embed = nullptr;

// g_weak_ref_get hands out a strong reference, so the widget cannot be finalized while a caller
// works with the result. The result is empty for a socket that was never set up and for a widget
// already gone.
engine::GObjectPtr<GtkWidget> WidgetOf(AtkObject* accessible) {
  auto* ref = static_cast<GWeakRef*>(g_object_get_data(G_OBJECT(accessible), kWidgetKey));
  return engine::GObjectPtr<GtkWidget>(ref != nullptr ? static_cast<GtkWidget*>(g_weak_ref_get(ref))
                                                      : nullptr);
}

// Only adds states and never removes one, so whatever the earlier function reported stays. The set
// is a new reference that passes to the caller.
AtkStateSet* FollowWidgetStates(AtkObject* accessible) {
  AtkStateSet* states =
      earlier_ref_state_set != nullptr ? earlier_ref_state_set(accessible) : atk_state_set_new();
  const engine::GObjectPtr<GtkWidget> held = WidgetOf(accessible);
  GtkWidget* widget = held.get();
  // The slot is class-wide, so sockets without a widget of ours come through here too and keep
  // their earlier states.
  if (widget == nullptr || atk_state_set_contains_state(states, ATK_STATE_DEFUNCT)) {
    return states;
  }
  if (gtk_widget_is_sensitive(widget)) {
    atk_state_set_add_state(states, ATK_STATE_SENSITIVE);
    atk_state_set_add_state(states, ATK_STATE_ENABLED);
  }
  if (gtk_widget_get_visible(widget)) {
    atk_state_set_add_state(states, ATK_STATE_VISIBLE);
  }
  if (gtk_widget_get_mapped(widget)) {
    atk_state_set_add_state(states, ATK_STATE_SHOWING);
  }
  if (gtk_widget_get_can_focus(widget)) {
    atk_state_set_add_state(states, ATK_STATE_FOCUSABLE);
  }
  // Keyboard focus alone is not enough: without the ready mark the view does not claim FOCUSED.
  if (gtk_widget_has_focus(widget) && g_object_get_data(G_OBJECT(widget), kReadyKey) != nullptr) {
    atk_state_set_add_state(states, ATK_STATE_FOCUSED);
  }
  return states;
}

void TakeStateSlot(AtkObject* accessible) {
  auto* klass = ATK_OBJECT_GET_CLASS(accessible);
  // Without this test a second call would save FollowWidgetStates as its own predecessor, and the
  // next state query would recurse without end.
  if (klass->ref_state_set != FollowWidgetStates) {
    earlier_ref_state_set = klass->ref_state_set;
    klass->ref_state_set = FollowWidgetStates;
  }
}

// Readers keep the states they were given and learn changes from events only.
void Tell(GtkWidget* widget, AtkStateType state, bool value) {
  atk_object_notify_state_change(gtk_widget_get_accessible(widget), state, value ? TRUE : FALSE);
}

void TellAll(GtkWidget* widget) {
  Tell(widget, ATK_STATE_ENABLED, gtk_widget_is_sensitive(widget));
  Tell(widget, ATK_STATE_SENSITIVE, gtk_widget_is_sensitive(widget));
  Tell(widget, ATK_STATE_VISIBLE, gtk_widget_get_visible(widget));
  Tell(widget, ATK_STATE_SHOWING, gtk_widget_get_mapped(widget));
}

// The bridge takes the state slot of a socket's class over each time a page is plugged in.
void EmbedKeepingStates(AtkSocket* socket, const gchar* plug_id) {
  // Must run before TakeStateSlot: it is during this call that the bridge replaces the state slot,
  // and retaking it earlier would be undone.
  if (earlier_embed != nullptr) {
    earlier_embed(socket, plug_id);
  }
  const engine::GObjectPtr<GtkWidget> widget = WidgetOf(ATK_OBJECT(socket));
  if (widget) {
    TakeStateSlot(ATK_OBJECT(socket));
    // The states may differ from what a reader last saw, so they are announced again.
    TellAll(widget.get());
  }
}

void OnMapped(GtkWidget* widget, gpointer) {
  // Serves both map and unmap. GTK runs its default handler first for these signals, so the query
  // already gives the new value.
  Tell(widget, ATK_STATE_SHOWING, gtk_widget_get_mapped(widget));
}

void OnVisible(GtkWidget* widget, gpointer) {
  Tell(widget, ATK_STATE_VISIBLE, gtk_widget_get_visible(widget));
}

// The signal also fires for hover, focus and other flags. When the pointer enters, the insensitive
// bit is unchanged, was equals is, and nothing is told.
void OnStateFlags(GtkWidget* widget, GtkStateFlags previous, gpointer) {
  const bool was = (previous & GTK_STATE_FLAG_INSENSITIVE) == 0;
  const bool is = gtk_widget_is_sensitive(widget);
  if (was != is) {
    Tell(widget, ATK_STATE_SENSITIVE, is);
    Tell(widget, ATK_STATE_ENABLED, is);
  }
}

void FreeRef(gpointer data) {
  auto* ref = static_cast<GWeakRef*>(data);
  // A GWeakRef is registered by its address with the object it points to, so it has to be cleared
  // before its memory is freed.
  g_weak_ref_clear(ref);
  g_free(ref);
}

}  // namespace

void ViewAccessibleFollowWidget(GtkWidget* view) {
  AtkObject* accessible = gtk_widget_get_accessible(view);
  // A key already present means this view was set up before; going on would connect the handlers
  // twice.
  if (!ATK_IS_SOCKET(accessible) ||
      g_object_get_data(G_OBJECT(accessible), kWidgetKey) != nullptr) {
    return;
  }
  auto* ref = g_new0(GWeakRef, 1);
  g_weak_ref_init(ref, view);
  // The accessible now owns the weak reference and frees it through FreeRef.
  g_object_set_data_full(G_OBJECT(accessible), kWidgetKey, ref, FreeRef);
  TakeStateSlot(accessible);
  // Plugging in goes through the socket base class's slot, whatever the subclass.
  auto* socket_class = static_cast<AtkSocketClass*>(g_type_class_peek(ATK_TYPE_SOCKET));
  // Patched once for the process; the comparison keeps a second view from saving our own function
  // as the earlier one and calling itself.
  if (socket_class != nullptr && socket_class->embed != EmbedKeepingStates) {
    earlier_embed = socket_class->embed;
    socket_class->embed = EmbedKeepingStates;
  }
  g_signal_connect(view, "map", G_CALLBACK(OnMapped), nullptr);
  g_signal_connect(view, "unmap", G_CALLBACK(OnMapped), nullptr);
  g_signal_connect(view, "show", G_CALLBACK(OnVisible), nullptr);
  g_signal_connect(view, "hide", G_CALLBACK(OnVisible), nullptr);
  g_signal_connect(view, "state-flags-changed", G_CALLBACK(OnStateFlags), nullptr);
  TellAll(view);
}

void ViewAccessibleSetPageReady(GtkWidget* view, bool ready, bool tell) {
  // Read before the mark is overwritten, as the comparison below needs the old value.
  const bool was = g_object_get_data(G_OBJECT(view), kReadyKey) != nullptr;
  g_object_set_data(G_OBJECT(view), kReadyKey, ready ? GINT_TO_POINTER(1) : nullptr);
  // The mark changes even when nothing is told, so later state queries follow it. A focused view
  // going from not ready to ready tells FOCUSED true; an unfocused one tells nothing.
  if (tell && was != ready && gtk_widget_has_focus(view)) {
    Tell(view, ATK_STATE_FOCUSED, ready);
  }
}

}  // namespace tilvesen::browser
