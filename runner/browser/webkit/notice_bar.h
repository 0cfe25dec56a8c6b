// A short notice over the bottom of the page (a download finished or failed), in the app's words.
// It goes by itself after a while, or when clicked; a new notice replaces the one showing. The
// app speaks the same text to screen readers, so the bar itself is no live region.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "browser/webkit/held_widget.h"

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
  bool Visible() const { return gtk_widget_get_visible(bar_.get()) != FALSE; }

  GtkWidget* widget() const { return bar_.get(); }
  std::string Text() const { return gtk_label_get_text(GTK_LABEL(label_.get())); }

 private:
  void StopTimer();

  HeldWidget bar_;  // an overlay child while the overlay is; takes the clicks
  HeldWidget label_;
  engine::GObjectPtr<GtkGesture> click_;  // a click hides the bar
  guint timer_ = 0;
};

}  // namespace tilvesen::browser
