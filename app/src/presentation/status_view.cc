#include "src/presentation/status_view.h"

#include <memory>
#include <string>
#include <utility>

#include "l10n/app_localizations.h"
#include "src/presentation/status_column.h"
#include "src/presentation/status_pictogram.h"
#include "src/presentation/status_text.h"

namespace tilvesen {
namespace {

GtkWidget* textLabel(std::string_view text, const char* cssClass, const char* style, GtkAccessibleRole role) {
  const std::string owned(text);
  GtkWidget* label = GTK_WIDGET(g_object_new(GTK_TYPE_LABEL, "label", owned.c_str(), "accessible-role", role, "wrap",
                                             TRUE, "wrap-mode", PANGO_WRAP_WORD_CHAR, "justify", GTK_JUSTIFY_CENTER,
                                             "xalign", 0.5f, nullptr));
  gtk_widget_add_css_class(label, cssClass);
  gtk_widget_add_css_class(label, style);
  return label;
}

void runAction(GtkButton*, gpointer data) {
  // A copy: the action may remove this view, and with it the button's handlers.
  const std::function<void()> action = *static_cast<std::function<void()>*>(data);
  if (action) {
    action();
  }
}

GtkWidget* actionButton(std::string_view label, const char* cssClass, std::function<void()> action) {
  const std::string owned(label);
  GtkWidget* button = gtk_button_new_with_label(owned.c_str());
  gtk_widget_add_css_class(button, cssClass);
  if (GtkWidget* child = gtk_button_get_child(GTK_BUTTON(button)); GTK_IS_LABEL(child)) {
    gtk_label_set_wrap(GTK_LABEL(child), TRUE);
    gtk_label_set_justify(GTK_LABEL(child), GTK_JUSTIFY_CENTER);
  }
  g_signal_connect_data(
      button, "clicked", G_CALLBACK(runAction), new std::function<void()>(std::move(action)),
      [](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); }, G_CONNECT_DEFAULT);
  return button;
}

void focusPrimary(GtkWidget*, gpointer primary) { gtk_widget_grab_focus(GTK_WIDGET(primary)); }

}  // namespace

bool StatusView::offersGoHome(LoadErrorKind kind) {
  return kind == LoadErrorKind::notFound || kind == LoadErrorKind::unexpected || kind == LoadErrorKind::crashed;
}

bool StatusView::opensUpdatePage(LoadErrorKind kind) {
  return kind == LoadErrorKind::webViewMissing || kind == LoadErrorKind::webViewOutdated;
}

std::string_view StatusView::primaryLabel(const AppLocalizations& localizations, LoadErrorKind kind) {
  switch (kind) {
    case LoadErrorKind::webViewMissing:
      return localizations.openDownloadPageButton();
    case LoadErrorKind::webViewOutdated:
      return localizations.openPlayStoreButton();
    default:
      return localizations.tryAgainButton();
  }
}

int StatusView::columnWidth(int viewWidth) { return StatusColumn::childWidth(viewWidth, kMaxColumnWidth, kSideMargin); }

GtkWidget* StatusView::create(const LoadError& error, const AppLocalizations& localizations,
                              std::function<void()> onRetry, std::function<void()> onGoHome,
                              std::function<void()> onOpenUpdatePage) {
  const LoadErrorKind kind = error.kind();
  const StatusText text = statusText(localizations, kind);

  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_add_css_class(column, "status-content");

  GtkWidget* pictogram = StatusPictogram::create(kind, kPictogramSize);
  gtk_widget_add_css_class(pictogram, "primary-icon");
  gtk_widget_set_halign(pictogram, GTK_ALIGN_CENTER);
  gtk_widget_set_margin_bottom(pictogram, 24);
  gtk_box_append(GTK_BOX(column), pictogram);

  GtkWidget* title = textLabel(text.title, "status-title", "headline-small", GTK_ACCESSIBLE_ROLE_HEADING);
  gtk_accessible_update_property(GTK_ACCESSIBLE(title), GTK_ACCESSIBLE_PROPERTY_LEVEL, 1, -1);
  gtk_widget_set_margin_bottom(title, 16);
  gtk_box_append(GTK_BOX(column), title);

  GtkWidget* body = textLabel(text.body, "status-body", "body-large", GTK_ACCESSIBLE_ROLE_LABEL);
  gtk_widget_set_margin_bottom(body, 12);
  gtk_box_append(GTK_BOX(column), body);

  GtkWidget* code =
      textLabel(localizations.errorCode(error.code()), "status-code", "body-medium", GTK_ACCESSIBLE_ROLE_LABEL);
  gtk_widget_add_css_class(code, "secondary-text");
  gtk_widget_set_margin_bottom(code, 32);
  gtk_box_append(GTK_BOX(column), code);

  GtkWidget* primary = actionButton(primaryLabel(localizations, kind), "filled",
                                    opensUpdatePage(kind) ? std::move(onOpenUpdatePage) : std::move(onRetry));
  gtk_box_append(GTK_BOX(column), primary);
  if (offersGoHome(kind)) {
    GtkWidget* home = actionButton(localizations.goHomeButton(), "outlined", std::move(onGoHome));
    gtk_widget_set_margin_top(home, 12);
    gtk_box_append(GTK_BOX(column), home);
  }

  GtkWidget* view = gtk_scrolled_window_new();
  gtk_widget_add_css_class(view, "tilvesen-screen");
  gtk_widget_add_css_class(view, "status-view");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(view), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(view),
                                StatusColumn::create(column, kMaxColumnWidth, kSideMargin, kEndMargin));
  gtk_widget_set_hexpand(view, TRUE);
  gtk_widget_set_vexpand(view, TRUE);
  gtk_widget_set_direction(view, localizations.languageCode() == "ar" ? GTK_TEXT_DIR_RTL : GTK_TEXT_DIR_LTR);
  g_signal_connect(view, "map", G_CALLBACK(focusPrimary), primary);
  return view;
}

}  // namespace tilvesen
