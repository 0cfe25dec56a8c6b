// The find bar over the page: a search entry, the number of matches and buttons for the previous
// and next match, in the app's texts. Enter and Shift+Enter move between matches, Escape closes
// it and gives the keyboard back to the page.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>

#include "browser/browser_types.h"
#include "browser/webkit/held_widget.h"

namespace tilvesen::browser {

class FindBar final {
 public:
  // The bar becomes an overlay child of `overlay`, above the page's container; both outlive it.
  FindBar(GtkOverlay* overlay, WebKitWebView* view);
  ~FindBar();
  FindBar(const FindBar&) = delete;
  FindBar& operator=(const FindBar&) = delete;

  void SetTexts(const FindBarTexts& texts);
  // False until the texts are set.
  bool Available() const { return texts_.has_value(); }
  // Shows the bar (if available) with the keyboard in its entry, its text selected.
  void Show();
  void Hide();
  bool Visible() const { return gtk_widget_get_visible(bar_.get()) != FALSE; }

  GtkWidget* widget() const { return bar_.get(); }
  GtkWidget* entry() const { return entry_.get(); }
  std::string CountText() const { return gtk_label_get_text(GTK_LABEL(count_.get())); }

 private:
  static void OnChanged(GtkEditable*, gpointer self);
  static void OnActivate(GtkEntry*, gpointer self);
  static gboolean OnKeyPressed(GtkWidget*, GdkEventKey* event, gpointer self);
  static void OnCountedMatches(WebKitFindController*, guint count, gpointer self);
  static void OnFailedToFind(WebKitFindController*, gpointer self);

  const char* Text() const { return gtk_entry_get_text(GTK_ENTRY(entry_.get())); }
  void Search();
  void Step(bool forward);
  void ShowCount(guint count);
  void ApplyTexts();

  WebKitWebView* view_;
  WebKitFindController* find_;  // owned by the view
  HeldWidget bar_;              // an overlay child while the overlay is
  HeldWidget entry_;
  HeldWidget count_;
  HeldWidget previous_;
  HeldWidget next_;
  HeldWidget close_;
  std::optional<FindBarTexts> texts_;
  std::optional<guint> count_shown_;
};

}  // namespace tilvesen::browser
