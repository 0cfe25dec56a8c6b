/*
 * Shows an error message on a plain white area with one custom widget that does its own measuring
 * and painting. create() stores the text, and createLayout() turns it into a Pango layout for both
 * the size requests and draw(), so measured and painted text wrap alike. Height depends on width:
 * GTK asks for a width first, then for the height at that width. The same string also becomes the
 * accessible name, and shownText() reads it back.
 */
#include "src/presentation/unexpected_error_view.h"

#include <algorithm>

#include "engine/gobject_ptr.h"
#include "l10n/app_localizations.h"

using tilvesen::UnexpectedErrorView;
using tilvesen::engine::GObjectPtr;

// A widget that lays out and paints its text itself.
G_DECLARE_FINAL_TYPE(TilvesenUnexpectedErrorView, tilvesen_unexpected_error_view, TILVESEN, UNEXPECTED_ERROR_VIEW,
                     GtkWidget)

struct _TilvesenUnexpectedErrorView {
  GtkWidget parent_instance;
  // Owned copy, set by init and replaced by create(), so there is a string to lay out and to free
  // from the start.
  char* text;
};

G_DEFINE_FINAL_TYPE(TilvesenUnexpectedErrorView, tilvesen_unexpected_error_view, GTK_TYPE_WIDGET)

namespace {

// The text at the fixed size, centred, wrapped to `width` when it is positive.
GObjectPtr<PangoLayout> createLayout(TilvesenUnexpectedErrorView* self, int width) {
  GObjectPtr<PangoLayout> layout(gtk_widget_create_pango_layout(GTK_WIDGET(self), self->text));
  // The context's description is not ours to change, so a copy is edited. It keeps the widget's
  // font family and overrides size, weight and style.
  PangoFontDescription* font =
      pango_font_description_copy(pango_context_get_font_description(pango_layout_get_context(layout.get())));
  pango_font_description_set_absolute_size(font, UnexpectedErrorView::kFontSize * PANGO_SCALE);
  pango_font_description_set_weight(font, PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(font, PANGO_STYLE_NORMAL);
  pango_layout_set_font_description(layout.get(), font);
  pango_font_description_free(font);
  // The theme's text decorations never reach this layout.
  PangoAttrList* attributes = pango_attr_list_new();
  // The list takes ownership of each inserted attribute, so releasing the list is enough.
  pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_NONE));
  pango_attr_list_insert(attributes, pango_attr_strikethrough_new(FALSE));
  pango_layout_set_attributes(layout.get(), attributes);
  pango_attr_list_unref(attributes);
  pango_layout_set_alignment(layout.get(), PANGO_ALIGN_CENTER);
  pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
  // Left unset, the width stays at Pango's default of no wrapping, and lines break just at the
  // newline. Pango counts in 1/1024 units, so 300 pixels become 307200.
  if (width > 0) {
    pango_layout_set_width(layout.get(), width * PANGO_SCALE);
  }
  return layout;
}

// The natural width is that of the longer unwrapped line plus both margins: 200 pixels of text ask
// for 248. The minimum is the bare margins, 48, so the message never keeps a window from
// narrowing.
void preferredWidth(GtkWidget* widget, int* minimum, int* natural) {
  int width = 0;
  pango_layout_get_pixel_size(createLayout(TILVESEN_UNEXPECTED_ERROR_VIEW(widget), -1).get(), &width, nullptr);
  *minimum = 2 * UnexpectedErrorView::kMargin;
  *natural = width + *minimum;
}

// Measures the text wrapped to the space between the margins: 300 wide leaves 252 for text. At 48
// or less nothing is left, and -1 measures it unwrapped instead of passing a width of zero or
// below.
void preferredHeightForWidth(GtkWidget* widget, int forWidth, int* minimum, int* natural) {
  const int margins = 2 * UnexpectedErrorView::kMargin;
  int height = 0;
  pango_layout_get_pixel_size(
      createLayout(TILVESEN_UNEXPECTED_ERROR_VIEW(widget), forWidth > margins ? forWidth - margins : -1).get(), nullptr,
      &height);
  *minimum = height + margins;
  *natural = *minimum;
}

// With no width known, -1 selects the unwrapped height.
void preferredHeight(GtkWidget* widget, int* minimum, int* natural) {
  preferredHeightForWidth(widget, -1, minimum, natural);
}

// The given height has no influence, since here the height follows from the width.
void preferredWidthForHeight(GtkWidget* widget, int, int* minimum, int* natural) {
  preferredWidth(widget, minimum, natural);
}

GtkSizeRequestMode requestMode(GtkWidget*) { return GTK_SIZE_REQUEST_HEIGHT_FOR_WIDTH; }

// Splits 0xAARRGGBB into the 0 to 1 range that cairo expects. 0xFF0E1A3A becomes 14/255, 26/255
// and 58/255 at full opacity. The alpha needs no mask because the shift leaves just its byte.
void setSource(cairo_t* cr, uint32_t argb) {
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                        (argb >> 24) / 255.0);
}

gboolean draw(GtkWidget* widget, cairo_t* cr) {
  auto* self = TILVESEN_UNEXPECTED_ERROR_VIEW(widget);
  const int width = gtk_widget_get_allocated_width(widget);
  const int height = gtk_widget_get_allocated_height(widget);
  // Painted before the early return below, so the background is covered even when there is no room
  // for text.
  setSource(cr, 0xFFFFFFFF);
  cairo_rectangle(cr, 0, 0, width, height);
  cairo_fill(cr);

  const int margin = UnexpectedErrorView::kMargin;
  const int textWidth = width - 2 * margin;
  // At a width of 48 or less the margins take everything.
  if (textWidth <= 0) {
    return FALSE;
  }
  const GObjectPtr<PangoLayout> layout = createLayout(self, textWidth);
  int textHeight = 0;
  pango_layout_get_pixel_size(layout.get(), nullptr, &textHeight);
  // Centres the text but never starts it above the margin. Height 200 with 60 of text starts at
  // 70; height 80 would give 10 and starts at 24, so an overlong message loses its end and not its
  // title.
  const int top = std::max(margin, (height - textHeight) / 2);
  // The matching restore removes the clip, which would otherwise stay on GTK's context.
  cairo_save(cr);
  // Never paint into the margins, even when the window is too short.
  cairo_rectangle(cr, margin, margin, textWidth, std::max(0, height - 2 * margin));
  cairo_clip(cr);
  setSource(cr, UnexpectedErrorView::kTextColor);
  cairo_move_to(cr, margin, top);
  pango_cairo_show_layout(cr, layout.get());
  cairo_restore(cr);
  return FALSE;
}

}  // namespace

static void tilvesen_unexpected_error_view_finalize(GObject* object) {
  g_free(TILVESEN_UNEXPECTED_ERROR_VIEW(object)->text);
  G_OBJECT_CLASS(tilvesen_unexpected_error_view_parent_class)->finalize(object);
}

static void tilvesen_unexpected_error_view_class_init(TilvesenUnexpectedErrorViewClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = tilvesen_unexpected_error_view_finalize;
  GtkWidgetClass* widgetClass = GTK_WIDGET_CLASS(klass);
  widgetClass->get_preferred_width = preferredWidth;
  widgetClass->get_preferred_height = preferredHeight;
  widgetClass->get_preferred_height_for_width = preferredHeightForWidth;
  widgetClass->get_preferred_width_for_height = preferredWidthForHeight;
  widgetClass->get_request_mode = requestMode;
  widgetClass->draw = draw;
  gtk_widget_class_set_css_name(widgetClass, "unexpected-error-view");
  // An alert is a live region: screen readers speak it when it appears.
  gtk_widget_class_set_accessible_role(widgetClass, ATK_ROLE_ALERT);
}

static void tilvesen_unexpected_error_view_init(TilvesenUnexpectedErrorView* self) {
  gtk_widget_set_has_window(GTK_WIDGET(self), FALSE);
  self->text = g_strdup("");
  // Asks the parent for all spare room, so the white area can fill the space it replaces.
  gtk_widget_set_hexpand(GTK_WIDGET(self), TRUE);
  gtk_widget_set_vexpand(GTK_WIDGET(self), TRUE);
}

namespace tilvesen {

std::string UnexpectedErrorView::text(const AppLocalizations* localizations) {
  // Null is a supported input: the view must work before, or without, any loaded localizations.
  if (localizations == nullptr) {
    return std::string(kFallbackTitle) + "\n" + std::string(kFallbackBody);
  }
  return std::string(localizations->unexpectedTitle()) + "\n" + std::string(localizations->unexpectedBody());
}

GtkWidget* UnexpectedErrorView::create(const AppLocalizations* localizations) {
  auto* view = TILVESEN_UNEXPECTED_ERROR_VIEW(g_object_new(tilvesen_unexpected_error_view_get_type(), nullptr));
  // One string feeds both the painted text and the accessible name, so the two agree.
  const std::string shown = text(localizations);
  g_free(view->text);
  view->text = g_strdup(shown.c_str());
  atk_object_set_name(gtk_widget_get_accessible(GTK_WIDGET(view)), shown.c_str());
  gtk_widget_show(GTK_WIDGET(view));
  return GTK_WIDGET(view);
}

std::string UnexpectedErrorView::shownText(GtkWidget* view) {
  // Checked before the cast so that null or a foreign widget gives an empty string. The result is
  // a copy and may outlive the view.
  if (view == nullptr || !G_TYPE_CHECK_INSTANCE_TYPE(view, tilvesen_unexpected_error_view_get_type())) {
    return {};
  }
  return TILVESEN_UNEXPECTED_ERROR_VIEW(view)->text;
}

}  // namespace tilvesen
