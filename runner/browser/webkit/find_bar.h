// The find bar over the page: a search entry, the number of matches and buttons for the previous
// and next match, in the app's texts. Enter and Shift+Enter move between matches, Escape closes
// it and gives the keyboard back to the page.
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <optional>
#include <string>

#include "browser/browser_types.h"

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
  bool Visible() const { return gtk_widget_get_visible(bar_) != FALSE; }

  GtkWidget* widget() const { return bar_; }
  GtkWidget* entry() const { return entry_; }
  std::string CountText() const { return gtk_label_get_text(GTK_LABEL(count_)); }

 private:
  static void OnSearchChanged(GtkSearchEntry*, gpointer self);
  static void OnActivate(GtkSearchEntry*, gpointer self);
  static void OnStopSearch(GtkSearchEntry*, gpointer self);
  static gboolean OnKeyPressed(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state,
                               gpointer self);
  static void OnCountedMatches(WebKitFindController*, guint count, gpointer self);
  static void OnFailedToFind(WebKitFindController*, gpointer self);

  void Search();
  void Step(bool forward);
  void ShowCount(guint count);
  void ApplyTexts();

  GtkOverlay* overlay_;
  WebKitWebView* view_;
  WebKitFindController* find_;  // owned by the view
  GtkWidget* bar_;              // owned by the overlay
  GtkWidget* entry_;
  GtkWidget* count_;
  GtkWidget* previous_;
  GtkWidget* next_;
  GtkWidget* close_;
  std::optional<FindBarTexts> texts_;
  std::optional<guint> count_shown_;
};

}  // namespace tilvesen::browser
