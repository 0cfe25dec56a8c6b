// A short notice over the bottom of the page (a download finished or failed), in the app's words.
// It goes by itself after a while, or when clicked; a new notice replaces the one showing. The
// app speaks the same text to screen readers, so the bar itself is no live region.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace tilvesen::browser {

class NoticeBar final {
 public:
  static constexpr guint kShownSeconds = 8;

  // The bar becomes an overlay child of `overlay`, which outlives it.
  explicit NoticeBar(GtkOverlay* overlay);
  ~NoticeBar();
  NoticeBar(const NoticeBar&) = delete;
  NoticeBar& operator=(const NoticeBar&) = delete;

  void Show(const std::string& text);
  void Hide();
  bool Visible() const { return gtk_widget_get_visible(bar_) != FALSE; }

  GtkWidget* widget() const { return bar_; }
  std::string Text() const { return gtk_label_get_text(GTK_LABEL(label_)); }

 private:
  void StopTimer();

  GtkOverlay* overlay_;
  GtkWidget* bar_;  // owned by the overlay
  GtkWidget* label_;
  guint timer_ = 0;
};

}  // namespace tilvesen::browser
