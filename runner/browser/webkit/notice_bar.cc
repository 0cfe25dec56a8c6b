#include "browser/webkit/notice_bar.h"

namespace tilvesen::browser {

NoticeBar::NoticeBar(GtkOverlay* overlay)
    : overlay_(overlay),
      bar_(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0)),
      label_(gtk_label_new("")) {
  gtk_widget_add_css_class(bar_, "osd");
  gtk_widget_add_css_class(bar_, "app-notification");
  gtk_widget_set_halign(bar_, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(bar_, GTK_ALIGN_END);
  gtk_widget_set_margin_bottom(bar_, 24);
  gtk_widget_set_margin_start(bar_, 16);
  gtk_widget_set_margin_end(bar_, 16);
  gtk_label_set_wrap(GTK_LABEL(label_), TRUE);
  gtk_label_set_wrap_mode(GTK_LABEL(label_), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_max_width_chars(GTK_LABEL(label_), 64);
  gtk_widget_set_margin_top(label_, 10);
  gtk_widget_set_margin_bottom(label_, 10);
  gtk_widget_set_margin_start(label_, 16);
  gtk_widget_set_margin_end(label_, 16);
  gtk_box_append(GTK_BOX(bar_), label_);
  GtkGesture* click = gtk_gesture_click_new();
  g_signal_connect_swapped(click, "released", G_CALLBACK(+[](NoticeBar* self) { self->Hide(); }),
                           this);
  gtk_widget_add_controller(bar_, GTK_EVENT_CONTROLLER(click));
  gtk_widget_set_visible(bar_, FALSE);
  gtk_overlay_add_overlay(overlay_, bar_);
}

NoticeBar::~NoticeBar() {
  StopTimer();
  gtk_overlay_remove_overlay(overlay_, bar_);
}

void NoticeBar::Show(const std::string& text) {
  gtk_label_set_text(GTK_LABEL(label_), text.c_str());
  gtk_widget_set_visible(bar_, !text.empty());
  StopTimer();
  if (text.empty()) {
    return;
  }
  timer_ = g_timeout_add_seconds(
      kShownSeconds,
      +[](gpointer data) {
        auto* self = static_cast<NoticeBar*>(data);
        self->timer_ = 0;
        gtk_widget_set_visible(self->bar_, FALSE);
        return G_SOURCE_REMOVE;
      },
      this);
}

void NoticeBar::Hide() {
  StopTimer();
  gtk_widget_set_visible(bar_, FALSE);
}

void NoticeBar::StopTimer() {
  if (timer_ != 0) {
    g_source_remove(timer_);
    timer_ = 0;
  }
}

}  // namespace tilvesen::browser
