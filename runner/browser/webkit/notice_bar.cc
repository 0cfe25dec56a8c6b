/*
 * Shows one text at a time in an overlay label and hides it by a timeout, a click or an empty
 * text. Show and Hide both go through StopTimer, so at most one timeout is pending, and timer_ is
 * 0 whenever none is.
 */
#include "browser/webkit/notice_bar.h"

namespace tilvesen::browser {

NoticeBar::NoticeBar(GtkOverlay* overlay)
    : bar_(Hold(gtk_event_box_new())), label_(Hold(gtk_label_new(""))) {
  GtkWidget* bar = bar_.get();
  // The event box only takes the clicks; the box inside draws the notice.
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(bar), FALSE);
  // Puts the box's input window in front of its content, so a click on the label reaches the
  // gesture too.
  gtk_event_box_set_above_child(GTK_EVENT_BOX(bar), TRUE);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  GtkStyleContext* style = gtk_widget_get_style_context(box);
  gtk_style_context_add_class(style, "osd");
  gtk_style_context_add_class(style, "app-notification");
  gtk_widget_set_halign(bar, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(bar, GTK_ALIGN_END);
  gtk_widget_set_margin_bottom(bar, 24);
  gtk_widget_set_margin_start(bar, 16);
  gtk_widget_set_margin_end(bar, 16);
  GtkLabel* label = GTK_LABEL(label_.get());
  gtk_label_set_line_wrap(label, TRUE);
  // Breaks inside a word when it is too long for a line, as a file name can be.
  gtk_label_set_line_wrap_mode(label, PANGO_WRAP_WORD_CHAR);
  gtk_label_set_max_width_chars(label, 64);
  gtk_widget_set_margin_top(label_.get(), 10);
  gtk_widget_set_margin_bottom(label_.get(), 10);
  gtk_widget_set_margin_start(label_.get(), 16);
  gtk_widget_set_margin_end(label_.get(), 16);
  gtk_box_pack_start(GTK_BOX(box), label_.get(), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(bar), box);
  // In GTK 3 the widget does not own its gesture; this reference keeps it working.
  click_.reset(gtk_gesture_multi_press_new(bar));
  g_signal_connect_swapped(click_.get(), "released",
                           G_CALLBACK(+[](NoticeBar* self) { self->Hide(); }), this);
  gtk_widget_show_all(bar);
  // Hidden until a notice comes; the overlay's show_all leaves it so.
  gtk_widget_set_no_show_all(bar, TRUE);
  gtk_widget_hide(bar);
  gtk_overlay_add_overlay(overlay, bar);
}

NoticeBar::~NoticeBar() {
  // The timeout carries a bare `this` and must not fire after the bar is gone.
  StopTimer();
  g_signal_handlers_disconnect_by_data(click_.get(), this);
  click_.reset();
  DestroyHeld(bar_);
}

void NoticeBar::Show(const std::string& text) {
  gtk_label_set_text(GTK_LABEL(label_.get()), text.c_str());
  gtk_widget_set_visible(bar_.get(), !text.empty());
  // Each notice gets its full time: one shown 5 seconds after another goes at second 13, not 8.
  StopTimer();
  if (text.empty()) {
    return;
  }
  timer_ = g_timeout_add_seconds(
      kShownSeconds,
      +[](gpointer data) {
        auto* self = static_cast<NoticeBar*>(data);
        // Returning G_SOURCE_REMOVE ends the source, so its id is forgotten first; StopTimer would
        // otherwise try to remove a source that no longer exists.
        self->timer_ = 0;
        gtk_widget_hide(self->bar_.get());
        return G_SOURCE_REMOVE;
      },
      this);
}

void NoticeBar::Hide() {
  StopTimer();
  gtk_widget_hide(bar_.get());
}

void NoticeBar::StopTimer() {
  if (timer_ != 0) {
    g_source_remove(timer_);
    timer_ = 0;
  }
}

}  // namespace tilvesen::browser
