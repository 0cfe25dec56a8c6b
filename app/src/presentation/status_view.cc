/*
 * Builds the error screen as nested widgets: a scrolled window holds a viewport, which holds the
 * width-limiting column, which holds a box with pictogram, texts and buttons. The box is a GtkBox
 * subclass that hides the pictogram from child listings, and the title is a GtkLabel subclass
 * whose accessible reports a heading level. StatusView::create() chooses texts, labels and
 * callbacks from the error's kind and puts it all together. Each button owns its callback, so the
 * view needs no object of its own beside the widgets.
 */
#include "src/presentation/status_view.h"

#include <gtk/gtk-a11y.h>

#include <memory>
#include <string>
#include <utility>

#include "l10n/app_localizations.h"
#include "src/presentation/status_column.h"
#include "src/presentation/status_pictogram.h"
#include "src/presentation/status_text.h"

// The column's box: it draws, lays out and maps the pictogram like any child, but lists it only
// among its internal children, so that gtk_container_get_children(), and with it the
// accessibility tree, leaves the decoration out.
G_DECLARE_FINAL_TYPE(TilvesenStatusContent, tilvesen_status_content, TILVESEN, STATUS_CONTENT, GtkBox)

struct _TilvesenStatusContent {
  GtkBox parent_instance;
  // Borrowed: the box's child list holds the reference. Null until create() sets it and again once
  // the child is removed.
  GtkWidget* decoration;
};

G_DEFINE_FINAL_TYPE(TilvesenStatusContent, tilvesen_status_content, GTK_TYPE_BOX)

namespace {

// Carries the caller's callback and data, plus the child to leave out, through the single data
// pointer of forall. It can live on the stack because forall finishes before it returns.
struct ForallCall {
  GtkWidget* skipped;
  GtkCallback callback;
  gpointer data;
};

void forallListed(GtkWidget* child, gpointer data) {
  const auto* call = static_cast<const ForallCall*>(data);
  if (child != call->skipped) {
    call->callback(child, call->data);
  }
}

void forallContent(GtkContainer* container, gboolean includeInternals, GtkCallback callback, gpointer data) {
  auto* self = TILVESEN_STATUS_CONTENT(container);
  auto* parent = GTK_CONTAINER_CLASS(tilvesen_status_content_parent_class);
  // GTK passes TRUE when it draws, maps or destroys children, so here the pictogram must be
  // visited like the others.
  if (includeInternals) {
    parent->forall(container, includeInternals, callback, data);
    return;
  }
  // With no decoration set, `skipped` is null, which equals no child, and every child is listed.
  ForallCall call{self->decoration, callback, data};
  parent->forall(container, includeInternals, forallListed, &call);
}

void removeContent(GtkContainer* container, GtkWidget* child) {
  auto* self = TILVESEN_STATUS_CONTENT(container);
  // Cleared before the parent class removes the child, since that may drop the last reference and
  // leave a dangling pointer for later comparisons.
  if (child == self->decoration) {
    self->decoration = nullptr;
  }
  GTK_CONTAINER_CLASS(tilvesen_status_content_parent_class)->remove(container, child);
}

}  // namespace

static void tilvesen_status_content_dispose(GObject* object) {
  // The container's own destruction reaches only the listed children.
  auto* self = TILVESEN_STATUS_CONTENT(object);
  // Dispose can run more than once. The removal goes through removeContent(), which clears the
  // field, so a second run skips this step.
  if (GtkWidget* decoration = self->decoration) {
    gtk_container_remove(GTK_CONTAINER(self), decoration);
  }
  G_OBJECT_CLASS(tilvesen_status_content_parent_class)->dispose(object);
}

static void tilvesen_status_content_class_init(TilvesenStatusContentClass* klass) {
  G_OBJECT_CLASS(klass)->dispose = tilvesen_status_content_dispose;
  GTK_CONTAINER_CLASS(klass)->forall = forallContent;
  GTK_CONTAINER_CLASS(klass)->remove = removeContent;
}

static void tilvesen_status_content_init(TilvesenStatusContent* self) { self->decoration = nullptr; }

// A label that screen readers hear as a heading of its level.
G_DECLARE_FINAL_TYPE(TilvesenStatusHeading, tilvesen_status_heading, TILVESEN, STATUS_HEADING, GtkLabel)

struct _TilvesenStatusHeading {
  GtkLabel parent_instance;
  // The heading's rank, sent to screen readers as text by headingAttributes().
  int level;
};

G_DEFINE_FINAL_TYPE(TilvesenStatusHeading, tilvesen_status_heading, GTK_TYPE_LABEL)

G_DECLARE_FINAL_TYPE(TilvesenStatusHeadingAccessible, tilvesen_status_heading_accessible, TILVESEN,
                     STATUS_HEADING_ACCESSIBLE, GtkLabelAccessible)

struct _TilvesenStatusHeadingAccessible {
  GtkLabelAccessible parent_instance;
};

G_DEFINE_FINAL_TYPE(TilvesenStatusHeadingAccessible, tilvesen_status_heading_accessible, GTK_TYPE_LABEL_ACCESSIBLE)

namespace {

// The level, as screen readers read it from a heading's object attributes.
AtkAttributeSet* headingAttributes(AtkObject* accessible) {
  // The parent's attributes are kept and extended. The caller owns the returned set and frees it
  // together with its strings.
  AtkAttributeSet* attributes =
      ATK_OBJECT_CLASS(tilvesen_status_heading_accessible_parent_class)->get_attributes(accessible);
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible));
  // An accessible can outlive its widget, and gtk_accessible_get_widget() then gives null. The
  // inherited attributes are still a valid answer.
  if (widget == nullptr || !G_TYPE_CHECK_INSTANCE_TYPE(widget, tilvesen_status_heading_get_type())) {
    return attributes;
  }
  // The entry and both strings come from GLib's allocator because atk_attribute_set_free()
  // releases them with g_free().
  auto* level = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
  level->name = g_strdup("level");
  level->value = g_strdup_printf("%d", TILVESEN_STATUS_HEADING(widget)->level);
  // Prepending changes the head of the list, so the new head must be returned. For level 1 it
  // holds the pair "level" and "1".
  return g_slist_prepend(attributes, level);
}

}  // namespace

static void tilvesen_status_heading_accessible_class_init(TilvesenStatusHeadingAccessibleClass* klass) {
  ATK_OBJECT_CLASS(klass)->get_attributes = headingAttributes;
}

static void tilvesen_status_heading_accessible_init(TilvesenStatusHeadingAccessible*) {}

static void tilvesen_status_heading_class_init(TilvesenStatusHeadingClass* klass) {
  GtkWidgetClass* widgetClass = GTK_WIDGET_CLASS(klass);
  // The type first: setting it resets the role.
  gtk_widget_class_set_accessible_type(widgetClass, tilvesen_status_heading_accessible_get_type());
  gtk_widget_class_set_accessible_role(widgetClass, ATK_ROLE_HEADING);
}

// The title created below keeps this level, as nothing else sets it.
static void tilvesen_status_heading_init(TilvesenStatusHeading* self) { self->level = 1; }

namespace tilvesen {
namespace {

void addClasses(GtkWidget* widget, std::initializer_list<const char*> classes) {
  GtkStyleContext* style = gtk_widget_get_style_context(widget);
  for (const char* name : classes) {
    gtk_style_context_add_class(style, name);
  }
}

GtkWidget* textLabel(GType type, std::string_view text, const char* cssClass, const char* style) {
  // A string_view need not end in a zero byte, which the "label" property requires. The label
  // copies the text, so this string may die with the function.
  const std::string owned(text);
  // WORD_CHAR also breaks inside a word too long for the line, so a long word does not widen the
  // column. "justify" centres the lines among themselves, while "xalign" centres the text block in
  // the label.
  GtkWidget* label =
      GTK_WIDGET(g_object_new(type, "label", owned.c_str(), "wrap", TRUE, "wrap-mode", PANGO_WRAP_WORD_CHAR, "justify",
                              GTK_JUSTIFY_CENTER, "xalign", 0.5f, nullptr));
  addClasses(label, {cssClass, style});
  gtk_widget_show(label);
  return label;
}

void runAction(GtkButton*, gpointer data) {
  // A copy: the action may remove this view, and with it the button's handlers.
  const std::function<void()> action = *static_cast<std::function<void()>*>(data);
  // An empty std::function would throw when called, so a button without an action does nothing.
  if (action) {
    action();
  }
}

GtkWidget* actionButton(std::string_view label, const char* cssClass, std::function<void()> action) {
  const std::string owned(label);
  GtkWidget* button = gtk_button_new_with_label(owned.c_str());
  addClasses(button, {cssClass});
  // The label made by the button constructor does not wrap by default. Wrapping lets a long
  // translation grow in height instead of forcing the column wider.
  if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(button)); GTK_IS_LABEL(child)) {
    gtk_label_set_line_wrap(GTK_LABEL(child), TRUE);
    gtk_label_set_justify(GTK_LABEL(child), GTK_JUSTIFY_CENTER);
  }
  // The handler's data is a heap copy of the callback. The closure owns it: the notify function
  // deletes it when the handler is disconnected, which also happens when the button is destroyed.
  g_signal_connect_data(
      button, "clicked", G_CALLBACK(runAction), new std::function<void()>(std::move(action)),
      [](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); }, G_CONNECT_DEFAULT);
  gtk_widget_show(button);
  return button;
}

// Handler for the view's "map" signal, with the primary button as its data.
void focusPrimary(GtkWidget*, gpointer primary) { gtk_widget_grab_focus(GTK_WIDGET(primary)); }

}  // namespace

bool StatusView::offersGoHome(LoadErrorKind kind) {
  return kind == LoadErrorKind::notFound || kind == LoadErrorKind::unexpected || kind == LoadErrorKind::crashed;
}

// create() uses this to pick the primary button's callback, and primaryLabel() words the button
// for the same two kinds. Change both together, or the label and the action will disagree.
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

// Uses the same limits that create() hands to StatusColumn, so the computed width and the real
// layout follow the same numbers.
int StatusView::columnWidth(int viewWidth) { return StatusColumn::childWidth(viewWidth, kMaxColumnWidth, kSideMargin); }

GtkWidget* StatusView::create(const LoadError& error, const AppLocalizations& localizations,
                              std::function<void()> onRetry, std::function<void()> onGoHome,
                              std::function<void()> onOpenUpdatePage) {
  const LoadErrorKind kind = error.kind();
  const StatusText text = statusText(localizations, kind);

  auto* content = TILVESEN_STATUS_CONTENT(
      g_object_new(tilvesen_status_content_get_type(), "orientation", GTK_ORIENTATION_VERTICAL, nullptr));
  GtkWidget* column = GTK_WIDGET(content);
  addClasses(column, {"status-content"});
  // No expansion and no padding: children stack at their own heights, and the gaps come from the
  // margins set on each. Filling affects just the width here, so labels and buttons span the
  // column.
  const auto append = [column](GtkWidget* child) { gtk_box_pack_start(GTK_BOX(column), child, FALSE, TRUE, 0); };

  GtkWidget* pictogram = StatusPictogram::create(kind, kPictogramSize);
  addClasses(pictogram, {"primary-icon"});
  // Without this the box would stretch the pictogram to the full column width.
  gtk_widget_set_halign(pictogram, GTK_ALIGN_CENTER);
  gtk_widget_set_margin_bottom(pictogram, 24);
  append(pictogram);
  // Set once the pictogram is a child, because dispose removes the decoration from this container.
  // From here on forallContent() leaves it out of listings.
  content->decoration = pictogram;

  GtkWidget* title = textLabel(tilvesen_status_heading_get_type(), text.title, "status-title", "headline-small");
  gtk_widget_set_margin_bottom(title, 16);
  append(title);

  GtkWidget* body = textLabel(GTK_TYPE_LABEL, text.body, "status-body", "body-large");
  gtk_widget_set_margin_bottom(body, 12);
  append(body);

  GtkWidget* code = textLabel(GTK_TYPE_LABEL, localizations.errorCode(error.code()), "status-code", "body-medium");
  addClasses(code, {"secondary-text"});
  gtk_widget_set_margin_bottom(code, 32);
  append(code);

  // The kind decides which callback is moved into the button; the other is left untouched and
  // dropped when create() returns.
  GtkWidget* primary = actionButton(primaryLabel(localizations, kind), "filled",
                                    opensUpdatePage(kind) ? std::move(onOpenUpdatePage) : std::move(onRetry));
  append(primary);
  // For other kinds no second button is made and `onGoHome` goes unused.
  if (offersGoHome(kind)) {
    GtkWidget* home = actionButton(localizations.goHomeButton(), "outlined", std::move(onGoHome));
    gtk_widget_set_margin_top(home, 12);
    append(home);
  }
  gtk_widget_show(column);

  // The column scrolls through a viewport without a frame of its own.
  GtkWidget* viewport = gtk_viewport_new(nullptr, nullptr);
  gtk_viewport_set_shadow_type(GTK_VIEWPORT(viewport), GTK_SHADOW_NONE);
  gtk_container_add(GTK_CONTAINER(viewport), StatusColumn::create(column, kMaxColumnWidth, kSideMargin, kEndMargin));
  gtk_widget_show(viewport);

  GtkWidget* view = gtk_scrolled_window_new(nullptr, nullptr);
  addClasses(view, {"tilvesen-screen", "status-view"});
  // Without horizontal scrolling the content has to fit the width, so text wraps. The vertical bar
  // appears when the wrapped content is taller than the view.
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(view), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  // GTK 3 lets a scrolled window take the keyboard itself; the screen's first stop is its button.
  gtk_widget_set_can_focus(view, FALSE);
  gtk_container_add(GTK_CONTAINER(view), viewport);
  gtk_widget_set_hexpand(view, TRUE);
  gtk_widget_set_vexpand(view, TRUE);
  // Exactly "ar" selects right to left; any other language code gives left to right.
  gtk_widget_set_direction(view, localizations.languageCode() == "ar" ? GTK_TEXT_DIR_RTL : GTK_TEXT_DIR_LTR);
  // Focus can't be taken during creation because the view is not in a window yet. The button is
  // passed without a reference, as it lives inside the view that emits the signal.
  g_signal_connect(view, "map", G_CALLBACK(focusPrimary), primary);
  gtk_widget_show(view);
  return view;
}

}  // namespace tilvesen
