#include "browser/webkit/find_bar.h"

#include <string_view>
#include <utility>

namespace tilvesen::browser {
namespace {

constexpr auto kFindOptions = static_cast<WebKitFindOptions>(WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE |
                                                             WEBKIT_FIND_OPTIONS_WRAP_AROUND);

GtkWidget* IconButton(const char* icon) {
  GtkWidget* button = gtk_button_new_from_icon_name(icon);
  gtk_widget_add_css_class(button, "flat");
  gtk_widget_set_focus_on_click(button, FALSE);
  return button;
}

std::string WithCount(const std::string& text, guint count) {
  static constexpr std::string_view kCount = "{count}";
  std::string result = text;
  if (const auto at = result.find(kCount); at != std::string::npos) {
    result.replace(at, kCount.size(), std::to_string(count));
  }
  return result;
}

}  // namespace

FindBar::FindBar(GtkOverlay* overlay, WebKitWebView* view)
    : overlay_(overlay),
      view_(view),
      find_(webkit_web_view_get_find_controller(view)),
      bar_(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4)),
      entry_(gtk_search_entry_new()),
      count_(gtk_label_new("")),
      previous_(IconButton("go-up-symbolic")),
      next_(IconButton("go-down-symbolic")),
      close_(IconButton("window-close-symbolic")) {
  gtk_widget_add_css_class(bar_, "osd");
  gtk_widget_add_css_class(bar_, "toolbar");
  gtk_widget_set_halign(bar_, GTK_ALIGN_END);
  gtk_widget_set_valign(bar_, GTK_ALIGN_START);
  gtk_widget_set_margin_top(bar_, 8);
  gtk_widget_set_margin_end(bar_, 16);
  gtk_editable_set_width_chars(GTK_EDITABLE(entry_), 24);
  gtk_widget_set_margin_start(count_, 4);
  gtk_widget_set_margin_end(count_, 4);
  for (GtkWidget* child : {entry_, count_, previous_, next_, close_}) {
    gtk_box_append(GTK_BOX(bar_), child);
  }
  gtk_widget_set_visible(bar_, FALSE);
  gtk_overlay_add_overlay(overlay_, bar_);

  g_signal_connect(entry_, "search-changed", G_CALLBACK(OnSearchChanged), this);
  g_signal_connect(entry_, "activate", G_CALLBACK(OnActivate), this);
  g_signal_connect(entry_, "stop-search", G_CALLBACK(OnStopSearch), this);
  g_signal_connect_swapped(previous_, "clicked",
                           G_CALLBACK(+[](FindBar* self) { self->Step(false); }), this);
  g_signal_connect_swapped(next_, "clicked", G_CALLBACK(+[](FindBar* self) { self->Step(true); }),
                           this);
  g_signal_connect_swapped(close_, "clicked", G_CALLBACK(+[](FindBar* self) { self->Hide(); }),
                           this);
  // Shift+Enter in the entry, and Escape anywhere in the bar.
  GtkEventController* keys = gtk_event_controller_key_new();
  gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
  g_signal_connect(keys, "key-pressed", G_CALLBACK(OnKeyPressed), this);
  gtk_widget_add_controller(bar_, keys);

  g_signal_connect(find_, "counted-matches", G_CALLBACK(OnCountedMatches), this);
  g_signal_connect(find_, "failed-to-find-text", G_CALLBACK(OnFailedToFind), this);
}

FindBar::~FindBar() {
  g_signal_handlers_disconnect_by_data(find_, this);
  g_signal_handlers_disconnect_by_data(entry_, this);
  webkit_find_controller_search_finish(find_);
  gtk_overlay_remove_overlay(overlay_, bar_);
}

void FindBar::SetTexts(const FindBarTexts& texts) {
  texts_ = texts;
  ApplyTexts();
}

void FindBar::ApplyTexts() {
  g_object_set(entry_, "placeholder-text", texts_->placeholder.c_str(), nullptr);
  gtk_accessible_update_property(GTK_ACCESSIBLE(entry_), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                 texts_->placeholder.c_str(), -1);
  const std::pair<GtkWidget*, const std::string*> buttons[] = {
      {previous_, &texts_->previous}, {next_, &texts_->next}, {close_, &texts_->close}};
  for (const auto& [button, text] : buttons) {
    gtk_widget_set_tooltip_text(button, text->c_str());
    gtk_accessible_update_property(GTK_ACCESSIBLE(button), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   text->c_str(), -1);
  }
  if (count_shown_) {
    ShowCount(*count_shown_);
  }
}

void FindBar::Show() {
  if (!texts_) {
    return;
  }
  const bool was_visible = Visible();
  gtk_widget_set_visible(bar_, TRUE);
  gtk_widget_grab_focus(entry_);
  gtk_editable_select_region(GTK_EDITABLE(entry_), 0, -1);
  if (!was_visible) {
    Search();
  }
}

void FindBar::Hide() {
  if (!Visible()) {
    return;
  }
  webkit_find_controller_search_finish(find_);
  gtk_widget_set_visible(bar_, FALSE);
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void FindBar::Search() {
  const char* text = gtk_editable_get_text(GTK_EDITABLE(entry_));
  if (text == nullptr || *text == '\0') {
    webkit_find_controller_search_finish(find_);
    count_shown_.reset();
    gtk_label_set_text(GTK_LABEL(count_), "");
    return;
  }
  webkit_find_controller_search(find_, text, kFindOptions, G_MAXUINT);
  webkit_find_controller_count_matches(find_, text, kFindOptions, G_MAXUINT);
}

void FindBar::Step(bool forward) {
  const char* text = gtk_editable_get_text(GTK_EDITABLE(entry_));
  if (text == nullptr || *text == '\0') {
    return;
  }
  if (forward) {
    webkit_find_controller_search_next(find_);
  } else {
    webkit_find_controller_search_previous(find_);
  }
}

void FindBar::ShowCount(guint count) {
  count_shown_ = count;
  const std::string text = count == 0 ? texts_->no_matches : WithCount(texts_->match_count, count);
  gtk_label_set_text(GTK_LABEL(count_), text.c_str());
}

void FindBar::OnSearchChanged(GtkSearchEntry*, gpointer data) {
  static_cast<FindBar*>(data)->Search();
}

void FindBar::OnActivate(GtkSearchEntry*, gpointer data) {
  static_cast<FindBar*>(data)->Step(true);
}

void FindBar::OnStopSearch(GtkSearchEntry*, gpointer data) { static_cast<FindBar*>(data)->Hide(); }

gboolean FindBar::OnKeyPressed(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state,
                               gpointer data) {
  auto* self = static_cast<FindBar*>(data);
  const bool enter =
      keyval == GDK_KEY_Return || keyval == GDK_KEY_KP_Enter || keyval == GDK_KEY_ISO_Enter;
  if (enter && (state & GDK_SHIFT_MASK) != 0) {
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
  if (self->texts_ && gtk_editable_get_text(GTK_EDITABLE(self->entry_))[0] != '\0') {
    self->ShowCount(0);
  }
}

}  // namespace tilvesen::browser
