/*
 * Runs WebKit's find controller from an overlay bar. An edit in the entry starts a new search and
 * a separate count, Enter and the arrow buttons step through that search, and the controller's
 * signals come back to fill the count label. Hiding the bar ends the search but keeps the entry's
 * text, so showing it again has to search anew. Text reaches the labels only once the texts are
 * set, which the methods check before they show the bar or a count. The GObject types at the top
 * supply the entry and its childless accessible.
 */
#include "browser/webkit/find_bar.h"

#include <gtk/gtk-a11y.h>

#include <string_view>
#include <utility>

// The find bar's search entry: an entry with a search icon. The icon only decorates it, so a
// screen reader gets the entry alone and not the icon's name ("edit-find-symbolic"). GTK's own
// search entry cannot be told so: it makes its accessible while it is being made.
struct TilvesenFindEntryAccessible {
  // The parent's struct has to come first, since GObject casts read a pointer to this type as a
  // pointer to its parent.
  GtkEntryAccessible parent_instance;
};
struct TilvesenFindEntryAccessibleClass {
  GtkEntryAccessibleClass parent_class;
};
// The macro generates the get_type function and expects class_init and init functions under
// exactly this name prefix.
G_DEFINE_TYPE(TilvesenFindEntryAccessible, tilvesen_find_entry_accessible,
              GTK_TYPE_ENTRY_ACCESSIBLE)

static gint tilvesen_find_entry_accessible_get_n_children(AtkObject*) { return 0; }
static AtkObject* tilvesen_find_entry_accessible_ref_child(AtkObject*, gint) { return nullptr; }

static void tilvesen_find_entry_accessible_class_init(TilvesenFindEntryAccessibleClass* klass) {
  AtkObjectClass* atk_class = ATK_OBJECT_CLASS(klass);
  // The two overrides belong together: a count of 0 has to go with no child at any index.
  atk_class->get_n_children = tilvesen_find_entry_accessible_get_n_children;
  atk_class->ref_child = tilvesen_find_entry_accessible_ref_child;
}

static void tilvesen_find_entry_accessible_init(TilvesenFindEntryAccessible*) {}

struct TilvesenFindEntry {
  GtkEntry parent_instance;
};
struct TilvesenFindEntryClass {
  GtkEntryClass parent_class;
};
G_DEFINE_TYPE(TilvesenFindEntry, tilvesen_find_entry, GTK_TYPE_ENTRY)

static void tilvesen_find_entry_class_init(TilvesenFindEntryClass* klass) {
  // GTK requires this type to derive from the accessible type of the parent class, hence
  // GtkEntryAccessible as its base.
  gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass),
                                       tilvesen_find_entry_accessible_get_type());
}

static void tilvesen_find_entry_init(TilvesenFindEntry* entry) {
  gtk_entry_set_icon_from_icon_name(GTK_ENTRY(entry), GTK_ENTRY_ICON_PRIMARY, "edit-find-symbolic");
}

namespace tilvesen::browser {
namespace {

// Search and count share these options, so the number shown goes by the same matching as the
// stepping. Wrapping takes a step past the last match to the first.
constexpr auto kFindOptions = static_cast<WebKitFindOptions>(WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE |
                                                             WEBKIT_FIND_OPTIONS_WRAP_AROUND);

GtkWidget* IconButton(const char* icon) {
  GtkWidget* button = gtk_button_new_from_icon_name(icon, GTK_ICON_SIZE_BUTTON);
  gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
  // A click leaves the keyboard where it was, so one can go on typing in the entry after stepping
  // with the mouse.
  gtk_widget_set_focus_on_click(button, FALSE);
  return button;
}

// Only the first placeholder is replaced: "{count} found" with 3 gives "3 found". A text without
// the placeholder comes back unchanged.
std::string WithCount(const std::string& text, guint count) {
  static constexpr std::string_view kCount = "{count}";
  std::string result = text;
  if (const auto at = result.find(kCount); at != std::string::npos) {
    result.replace(at, kCount.size(), std::to_string(count));
  }
  return result;
}

void AddClass(GtkWidget* widget, const char* name) {
  gtk_style_context_add_class(gtk_widget_get_style_context(widget), name);
}

}  // namespace

// The children are held as well as packed, so their pointers stay good for the destructor even
// when the overlay has destroyed the bar first.
FindBar::FindBar(GtkOverlay* overlay, WebKitWebView* view)
    : view_(view),
      find_(webkit_web_view_get_find_controller(view)),
      bar_(Hold(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4))),
      entry_(Hold(GTK_WIDGET(g_object_new(tilvesen_find_entry_get_type(), nullptr)))),
      count_(Hold(gtk_label_new(""))),
      previous_(Hold(IconButton("go-up-symbolic"))),
      next_(Hold(IconButton("go-down-symbolic"))),
      close_(Hold(IconButton("window-close-symbolic"))) {
  GtkWidget* bar = bar_.get();
  AddClass(bar, "osd");
  AddClass(bar, "toolbar");
  gtk_widget_set_halign(bar, GTK_ALIGN_END);
  gtk_widget_set_valign(bar, GTK_ALIGN_START);
  gtk_widget_set_margin_top(bar, 8);
  gtk_widget_set_margin_end(bar, 16);
  gtk_entry_set_width_chars(GTK_ENTRY(entry_.get()), 24);
  gtk_widget_set_margin_start(count_.get(), 4);
  gtk_widget_set_margin_end(count_.get(), 4);
  for (GtkWidget* child :
       {entry_.get(), count_.get(), previous_.get(), next_.get(), close_.get()}) {
    gtk_box_pack_start(GTK_BOX(bar), child, FALSE, FALSE, 0);
    // Shift+Enter and Escape anywhere in the bar, before the child itself acts on them.
    g_signal_connect(child, "key-press-event", G_CALLBACK(OnKeyPressed), this);
  }
  // This has to run before no-show-all is set, which would make it do nothing. With the children
  // already visible, showing the bar alone is enough later.
  gtk_widget_show_all(bar);
  // Hidden until asked for; the overlay's show_all leaves it so.
  gtk_widget_set_no_show_all(bar, TRUE);
  gtk_widget_hide(bar);
  gtk_overlay_add_overlay(overlay, bar);

  // Typing searches at once; Escape is the bar's own key (OnKeyPressed).
  g_signal_connect(entry_.get(), "changed", G_CALLBACK(OnChanged), this);
  // Shift+Enter does not get this far: OnKeyPressed has already returned TRUE for it.
  g_signal_connect(entry_.get(), "activate", G_CALLBACK(OnActivate), this);
  // The swapped form passes `this` as the first argument, and the plus turns the lambda into the
  // plain function pointer that G_CALLBACK can cast.
  g_signal_connect_swapped(previous_.get(), "clicked",
                           G_CALLBACK(+[](FindBar* self) { self->Step(false); }), this);
  g_signal_connect_swapped(next_.get(), "clicked",
                           G_CALLBACK(+[](FindBar* self) { self->Step(true); }), this);
  g_signal_connect_swapped(close_.get(), "clicked",
                           G_CALLBACK(+[](FindBar* self) { self->Hide(); }), this);

  g_signal_connect(find_, "counted-matches", G_CALLBACK(OnCountedMatches), this);
  g_signal_connect(find_, "failed-to-find-text", G_CALLBACK(OnFailedToFind), this);
}

FindBar::~FindBar() {
  // The controller belongs to the view and lives on, so a handler left on it would be called with
  // a dangling pointer.
  g_signal_handlers_disconnect_by_data(find_, this);
  for (HeldWidget* widget : {&entry_, &previous_, &next_, &close_, &count_}) {
    g_signal_handlers_disconnect_by_data(widget->get(), this);
  }
  // Takes the highlights off the page; the handlers are gone by now, so nothing calls back into
  // the bar.
  webkit_find_controller_search_finish(find_);
  DestroyHeld(bar_);
}

void FindBar::SetTexts(const FindBarTexts& texts) {
  texts_ = texts;
  ApplyTexts();
}

// Needs texts_ to be set, as SetTexts does just before. The placeholder doubles as the entry's
// accessible name.
void FindBar::ApplyTexts() {
  gtk_entry_set_placeholder_text(GTK_ENTRY(entry_.get()), texts_->placeholder.c_str());
  atk_object_set_name(gtk_widget_get_accessible(entry_.get()), texts_->placeholder.c_str());
  const std::pair<GtkWidget*, const std::string*> buttons[] = {{previous_.get(), &texts_->previous},
                                                               {next_.get(), &texts_->next},
                                                               {close_.get(), &texts_->close}};
  for (const auto& [button, text] : buttons) {
    gtk_widget_set_tooltip_text(button, text->c_str());
    atk_object_set_name(gtk_widget_get_accessible(button), text->c_str());
  }
  // A count already on show is written again in the new texts, without waiting for another search.
  if (count_shown_) {
    ShowCount(*count_shown_);
  }
}

void FindBar::Show() {
  if (!texts_) {
    return;
  }
  // Has to be read before the bar is shown, or it would always be true.
  const bool was_visible = Visible();
  gtk_widget_show(bar_.get());
  gtk_widget_grab_focus(entry_.get());
  gtk_editable_select_region(GTK_EDITABLE(entry_.get()), 0, -1);
  // Hide ended the search while the entry kept its text, so a reopened bar has to start it again.
  // A bar that was already open keeps its current match.
  if (!was_visible) {
    Search();
  }
}

void FindBar::Hide() {
  // Without this, hiding a hidden bar would still pull the keyboard focus to the page.
  if (!Visible()) {
    return;
  }
  webkit_find_controller_search_finish(find_);
  gtk_widget_hide(bar_.get());
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void FindBar::Search() {
  const char* text = Text();
  if (text == nullptr || *text == '\0') {
    webkit_find_controller_search_finish(find_);
    // Forgetting the number too keeps ApplyTexts from bringing it back beside an empty entry.
    count_shown_.reset();
    gtk_label_set_text(GTK_LABEL(count_.get()), "");
    return;
  }
  // The search marks matches and the count only numbers them, so both are needed. G_MAXUINT sets
  // no practical limit. The label changes when the controller's signals answer, not here.
  webkit_find_controller_search(find_, text, kFindOptions, G_MAXUINT);
  webkit_find_controller_count_matches(find_, text, kFindOptions, G_MAXUINT);
}

void FindBar::Step(bool forward) {
  const char* text = Text();
  // With an empty entry Search has ended the search, and WebKit allows stepping only after one was
  // started.
  if (text == nullptr || *text == '\0') {
    return;
  }
  if (forward) {
    webkit_find_controller_search_next(find_);
  } else {
    webkit_find_controller_search_previous(find_);
  }
}

// Reads texts_ unchecked, so callers make sure it is set. The number is kept apart from the label
// so that it can be put into other texts later.
void FindBar::ShowCount(guint count) {
  count_shown_ = count;
  const std::string text = count == 0 ? texts_->no_matches : WithCount(texts_->match_count, count);
  gtk_label_set_text(GTK_LABEL(count_.get()), text.c_str());
}

void FindBar::OnChanged(GtkEditable*, gpointer data) { static_cast<FindBar*>(data)->Search(); }

void FindBar::OnActivate(GtkEntry*, gpointer data) { static_cast<FindBar*>(data)->Step(true); }

gboolean FindBar::OnKeyPressed(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* self = static_cast<FindBar*>(data);
  const guint keyval = event->keyval;
  const bool enter =
      keyval == GDK_KEY_Return || keyval == GDK_KEY_KP_Enter || keyval == GDK_KEY_ISO_Enter;
  // Only Shift is tested, so other modifiers held with it make no difference. Plain Enter falls
  // through to the child: the entry steps forward and a focused button is pressed.
  if (enter && (event->state & GDK_SHIFT_MASK) != 0) {
    self->Step(false);
    return TRUE;
  }
  if (keyval == GDK_KEY_Escape) {
    self->Hide();
    return TRUE;
  }
  return FALSE;
}

void FindBar::OnCountedMatches(WebKitFindController*, guint count, gpointer data) {
  auto* self = static_cast<FindBar*>(data);
  if (self->texts_) {
    self->ShowCount(count);
  }
}

void FindBar::OnFailedToFind(WebKitFindController*, gpointer data) {
  auto* self = static_cast<FindBar*>(data);
  // A failure reported after the entry was emptied must not put the no-matches text beside an
  // empty field.
  if (self->texts_ && self->Text()[0] != '\0') {
    self->ShowCount(0);
  }
}

}  // namespace tilvesen::browser
