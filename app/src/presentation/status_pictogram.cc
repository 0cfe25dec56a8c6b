/*
 * Draws a single icon-font glyph as a GTK widget without a window of its own. create() picks the
 * glyph with forKind(), turns it into UTF-8 and stores the string and the size in the widget. GTK
 * then asks preferredSize() for the square and calls drawPictogram(), which builds a new text
 * layout from those two fields on each draw. The widget owns the string from init until finalize.
 */
#include "src/presentation/status_pictogram.h"

#include <string>

#include "engine/gobject_ptr.h"

namespace tilvesen {
namespace {

std::string utf8(char32_t codepoint) {
  gchar text[8] = {};
  // g_unichar_to_utf8() returns the byte count and writes no terminator, so the string is cut by
  // that count: 0xE001 gives the three bytes EE 80 81.
  const gint length = g_unichar_to_utf8(static_cast<gunichar>(codepoint), text);
  return std::string(text, static_cast<size_t>(length));
}

}  // namespace
}  // namespace tilvesen

using tilvesen::StatusPictogram;
using tilvesen::engine::GObjectPtr;

G_DECLARE_FINAL_TYPE(TilvesenStatusPictogram, tilvesen_status_pictogram, TILVESEN, STATUS_PICTOGRAM, GtkWidget)

struct _TilvesenStatusPictogram {
  GtkWidget parent_instance;
  // Owned and set by init, so create() and finalize can free it without a check.
  char* glyph;
  int size;
};

G_DEFINE_FINAL_TYPE(TilvesenStatusPictogram, tilvesen_status_pictogram, GTK_TYPE_WIDGET)

namespace {

// Serves for both width and height, which makes the request a square. The minimum equals the
// natural size, so a parent is not invited to squeeze the glyph.
void preferredSize(GtkWidget* widget, int* minimum, int* natural) {
  *minimum = TILVESEN_STATUS_PICTOGRAM(widget)->size;
  *natural = *minimum;
}

gboolean drawPictogram(GtkWidget* widget, cairo_t* cr) {
  auto* self = TILVESEN_STATUS_PICTOGRAM(widget);
  const GObjectPtr<PangoLayout> layout(gtk_widget_create_pango_layout(widget, self->glyph));
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, std::string(StatusPictogram::kFontFamily).c_str());
  // An absolute size is in device units and ignores the font DPI, so the glyph keeps to the
  // square: 72 becomes 72 * 1024 Pango units.
  pango_font_description_set_absolute_size(font, self->size * PANGO_SCALE);
  pango_layout_set_font_description(layout.get(), font);
  pango_font_description_free(font);
  // The glyph is a picture: no direction of its own, centred on the widget.
  pango_layout_set_auto_dir(layout.get(), FALSE);
  int width = 0;
  int height = 0;
  pango_layout_get_pixel_size(layout.get(), &width, &height);
  GdkRGBA color;
  gtk_style_context_get_color(gtk_widget_get_style_context(widget), gtk_widget_get_state_flags(widget), &color);
  gdk_cairo_set_source_rgba(cr, &color);
  // The allocation may be larger than the request, so the glyph is centred in what was granted. A
  // glyph wider than that gets a negative offset and stays centred.
  cairo_move_to(cr, (gtk_widget_get_allocated_width(widget) - width) / 2.0,
                (gtk_widget_get_allocated_height(widget) - height) / 2.0);
  pango_cairo_show_layout(cr, layout.get());
  return FALSE;
}

}  // namespace

static void tilvesen_status_pictogram_finalize(GObject* object) {
  g_free(TILVESEN_STATUS_PICTOGRAM(object)->glyph);
  G_OBJECT_CLASS(tilvesen_status_pictogram_parent_class)->finalize(object);
}

static void tilvesen_status_pictogram_class_init(TilvesenStatusPictogramClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = tilvesen_status_pictogram_finalize;
  GtkWidgetClass* widgetClass = GTK_WIDGET_CLASS(klass);
  widgetClass->get_preferred_width = preferredSize;
  widgetClass->get_preferred_height = preferredSize;
  widgetClass->draw = drawPictogram;
  gtk_widget_class_set_css_name(widgetClass, "status-pictogram");
  // Decoration: the title says the same in words. Its accessible has no name and no text.
  gtk_widget_class_set_accessible_role(widgetClass, ATK_ROLE_FILLER);
}

static void tilvesen_status_pictogram_init(TilvesenStatusPictogram* self) {
  gtk_widget_set_has_window(GTK_WIDGET(self), FALSE);
  self->glyph = g_strdup("");
  self->size = 0;
}

namespace tilvesen {

StatusPictogram StatusPictogram::forKind(LoadErrorKind kind) {
  switch (kind) {
    case LoadErrorKind::offline:
    case LoadErrorKind::connectionLost:
      return {"wifi_off", 0xE648};
    case LoadErrorKind::secureConnection:
      return {"gpp_maybe", 0xF014};
    case LoadErrorKind::notFound:
      return {"search_off", 0xEA76};
    case LoadErrorKind::timeout:
      return {"hourglass_empty", 0xE88B};
    case LoadErrorKind::webViewOutdated:
      return {"system_update", 0xE62A};
    // Kinds without a picture of their own, such as hostLookup or serverBusy, and values outside
    // the enumeration.
    default:
      return {"error_outline", 0xE001};
  }
}

GtkWidget* StatusPictogram::create(LoadErrorKind kind, int size) {
  auto* view = TILVESEN_STATUS_PICTOGRAM(g_object_new(tilvesen_status_pictogram_get_type(), nullptr));
  // Releases the empty string that init stored.
  g_free(view->glyph);
  view->glyph = g_strdup(utf8(forKind(kind).codepoint).c_str());
  view->size = size;
  gtk_widget_show(GTK_WIDGET(view));
  return GTK_WIDGET(view);
}

}  // namespace tilvesen
