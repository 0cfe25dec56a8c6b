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
  char* text;
};

G_DEFINE_FINAL_TYPE(TilvesenUnexpectedErrorView, tilvesen_unexpected_error_view, GTK_TYPE_WIDGET)

namespace {

// The text at the fixed size, centred, wrapped to `width` when it is positive.
GObjectPtr<PangoLayout> createLayout(TilvesenUnexpectedErrorView* self, int width) {
  GObjectPtr<PangoLayout> layout(gtk_widget_create_pango_layout(GTK_WIDGET(self), self->text));
  PangoFontDescription* font =
      pango_font_description_copy(pango_context_get_font_description(pango_layout_get_context(layout.get())));
  pango_font_description_set_absolute_size(font, UnexpectedErrorView::kFontSize * PANGO_SCALE);
  pango_font_description_set_weight(font, PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(font, PANGO_STYLE_NORMAL);
  pango_layout_set_font_description(layout.get(), font);
  pango_font_description_free(font);
  // The theme's text decorations never reach this layout.
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_NONE));
  pango_attr_list_insert(attributes, pango_attr_strikethrough_new(FALSE));
  pango_layout_set_attributes(layout.get(), attributes);
  pango_attr_list_unref(attributes);
  pango_layout_set_alignment(layout.get(), PANGO_ALIGN_CENTER);
  pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
  if (width > 0) {
    pango_layout_set_width(layout.get(), width * PANGO_SCALE);
  }
  return layout;
}

void measure(GtkWidget* widget, GtkOrientation orientation, int forSize, int* minimum, int* natural,
             int* minimumBaseline, int* naturalBaseline) {
  auto* self = TILVESEN_UNEXPECTED_ERROR_VIEW(widget);
  const int margins = 2 * UnexpectedErrorView::kMargin;
  *minimumBaseline = -1;
  *naturalBaseline = -1;
  if (orientation == GTK_ORIENTATION_HORIZONTAL) {
    int width = 0;
    pango_layout_get_pixel_size(createLayout(self, -1).get(), &width, nullptr);
    *minimum = margins;
    *natural = width + margins;
    return;
  }
  int height = 0;
  pango_layout_get_pixel_size(createLayout(self, forSize > margins ? forSize - margins : -1).get(), nullptr, &height);
  *minimum = height + margins;
  *natural = *minimum;
}

GtkSizeRequestMode requestMode(GtkWidget*) { return GTK_SIZE_REQUEST_HEIGHT_FOR_WIDTH; }

GdkRGBA rgba(uint32_t argb) {
  return GdkRGBA{static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
                 static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f};
}

void snapshot(GtkWidget* widget, GtkSnapshot* snapshot) {
  auto* self = TILVESEN_UNEXPECTED_ERROR_VIEW(widget);
  const int width = gtk_widget_get_width(widget);
  const int height = gtk_widget_get_height(widget);
  const GdkRGBA white = rgba(0xFFFFFFFF);
  const graphene_rect_t bounds =
      GRAPHENE_RECT_INIT(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
  gtk_snapshot_append_color(snapshot, &white, &bounds);

  const int margin = UnexpectedErrorView::kMargin;
  const int textWidth = width - 2 * margin;
  if (textWidth <= 0) {
    return;
  }
  const GObjectPtr<PangoLayout> layout = createLayout(self, textWidth);
  int textHeight = 0;
  pango_layout_get_pixel_size(layout.get(), nullptr, &textHeight);
  const int top = std::max(margin, (height - textHeight) / 2);
  const GdkRGBA color = rgba(UnexpectedErrorView::kTextColor);
  gtk_snapshot_save(snapshot);
  // Never paint into the margins, even when the window is too short.
  const graphene_rect_t inner = GRAPHENE_RECT_INIT(static_cast<float>(margin), static_cast<float>(margin),
                                                   static_cast<float>(textWidth),
                                                   static_cast<float>(std::max(0, height - 2 * margin)));
  gtk_snapshot_push_clip(snapshot, &inner);
  const graphene_point_t origin = GRAPHENE_POINT_INIT(static_cast<float>(margin), static_cast<float>(top));
  gtk_snapshot_translate(snapshot, &origin);
  gtk_snapshot_append_layout(snapshot, layout.get(), &color);
  gtk_snapshot_pop(snapshot);
  gtk_snapshot_restore(snapshot);
}

}  // namespace

static void tilvesen_unexpected_error_view_finalize(GObject* object) {
  g_free(TILVESEN_UNEXPECTED_ERROR_VIEW(object)->text);
  G_OBJECT_CLASS(tilvesen_unexpected_error_view_parent_class)->finalize(object);
}

static void tilvesen_unexpected_error_view_class_init(TilvesenUnexpectedErrorViewClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = tilvesen_unexpected_error_view_finalize;
  GtkWidgetClass* widgetClass = GTK_WIDGET_CLASS(klass);
  widgetClass->measure = measure;
  widgetClass->get_request_mode = requestMode;
  widgetClass->snapshot = snapshot;
  gtk_widget_class_set_css_name(widgetClass, "unexpected-error-view");
  // An alert is a live region: screen readers speak it when it appears.
  gtk_widget_class_set_accessible_role(widgetClass, GTK_ACCESSIBLE_ROLE_ALERT);
}

static void tilvesen_unexpected_error_view_init(TilvesenUnexpectedErrorView* self) {
  self->text = g_strdup("");
  gtk_widget_set_hexpand(GTK_WIDGET(self), TRUE);
  gtk_widget_set_vexpand(GTK_WIDGET(self), TRUE);
}

namespace tilvesen {

std::string UnexpectedErrorView::text(const AppLocalizations* localizations) {
  if (localizations == nullptr) {
    return std::string(kFallbackTitle) + "\n" + std::string(kFallbackBody);
  }
  return std::string(localizations->unexpectedTitle()) + "\n" + std::string(localizations->unexpectedBody());
}

GtkWidget* UnexpectedErrorView::create(const AppLocalizations* localizations) {
  auto* view = TILVESEN_UNEXPECTED_ERROR_VIEW(g_object_new(tilvesen_unexpected_error_view_get_type(), nullptr));
  const std::string shown = text(localizations);
  g_free(view->text);
  view->text = g_strdup(shown.c_str());
  gtk_accessible_update_property(GTK_ACCESSIBLE(view), GTK_ACCESSIBLE_PROPERTY_LABEL, shown.c_str(), -1);
  return GTK_WIDGET(view);
}

std::string UnexpectedErrorView::shownText(GtkWidget* view) {
  if (view == nullptr || !G_TYPE_CHECK_INSTANCE_TYPE(view, tilvesen_unexpected_error_view_get_type())) {
    return {};
  }
  return TILVESEN_UNEXPECTED_ERROR_VIEW(view)->text;
}

}  // namespace tilvesen
