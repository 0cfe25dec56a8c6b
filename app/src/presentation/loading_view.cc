#include "src/presentation/loading_view.h"

#include <cairo.h>
#include <gio/gio.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/gobject_ptr.h"
#include "l10n/app_localizations.h"
#include "src/presentation/robot_mascot/background_gradient.h"
#include "src/presentation/robot_mascot/robot_mascot.h"

using tilvesen::BackgroundGradient;
using tilvesen::Brightness;
using tilvesen::LoadingView;
using tilvesen::engine::GObjectPtr;

G_DECLARE_FINAL_TYPE(TilvesenLoadingView, tilvesen_loading_view, TILVESEN, LOADING_VIEW, GtkWidget)

struct _TilvesenLoadingView {
  GtkWidget parent_instance;
  Brightness brightness;
  GtkWidget* mascot;
  GtkWidget* spinner;
  // The background, made for this size, scale and brightness.
  GskRenderNode* background;
  int backgroundWidth;
  int backgroundHeight;
  int backgroundScale;
};

G_DEFINE_FINAL_TYPE(TilvesenLoadingView, tilvesen_loading_view, GTK_TYPE_WIDGET)

namespace {

void measureLoading(GtkWidget*, GtkOrientation, int, int* minimum, int* natural, int* minimumBaseline,
                    int* naturalBaseline) {
  // Takes whatever it is given; the mascot shrinks to fit.
  *minimum = 0;
  *natural = 0;
  *minimumBaseline = -1;
  *naturalBaseline = -1;
}

void allocateLoading(GtkWidget* widget, int width, int height, int) {
  auto* self = TILVESEN_LOADING_VIEW(widget);
  const int bottomInset = 0;
  int spinnerWidth = 0;
  int spinnerHeight = 0;
  gtk_widget_measure(self->spinner, GTK_ORIENTATION_HORIZONTAL, -1, nullptr, &spinnerWidth, nullptr, nullptr);
  gtk_widget_measure(self->spinner, GTK_ORIENTATION_VERTICAL, -1, nullptr, &spinnerHeight, nullptr, nullptr);
  const GtkAllocation spinner = {
      .x = (width - spinnerWidth) / 2,
      .y = height - bottomInset - LoadingView::kSpinnerGap - spinnerHeight,
      .width = spinnerWidth,
      .height = spinnerHeight,
  };
  gtk_widget_size_allocate(self->spinner, &spinner, -1);
  if (self->mascot != nullptr) {
    const double size = LoadingView::mascotWidth(width, height, bottomInset);
    tilvesen::RobotMascot::setSize(self->mascot, size);
    gtk_widget_measure(self->mascot, GTK_ORIENTATION_HORIZONTAL, -1, nullptr, nullptr, nullptr, nullptr);
    const double mascotHeight = size * 13.0 / 15.0;
    // Centred on whole pixels, so that its frames are drawn pixel for pixel.
    const graphene_point_t origin = GRAPHENE_POINT_INIT(static_cast<float>(std::round((width - size) / 2.0)),
                                                        static_cast<float>(std::round((height - mascotHeight) / 2.0)));
    gtk_widget_allocate(self->mascot, static_cast<int>(std::ceil(size)), static_cast<int>(std::ceil(mascotHeight)), -1,
                        gsk_transform_translate(nullptr, &origin));
  }
}

// The background as an image one pixel wide, stretched across: each row of a top-to-bottom
// gradient is one colour. A GL renderer without a record of what changed repaints the whole window
// on every frame of the mascot; there a stretched image costs half as much as the gradient itself.
GskRenderNode* makeBackground(Brightness brightness, int width, int height, int scale) {
  const BackgroundGradient gradient = BackgroundGradient::forBrightness(brightness);
  const int rows = height * scale;
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, rows);
  cairo_t* cr = cairo_create(image);
  cairo_pattern_t* fill = cairo_pattern_create_linear(0, 0, 0, rows);
  for (const BackgroundGradient::Stop& stop : gradient.stops) {
    cairo_pattern_add_color_stop_rgba(fill, stop.offset, ((stop.argb >> 16) & 0xFF) / 255.0,
                                      ((stop.argb >> 8) & 0xFF) / 255.0, (stop.argb & 0xFF) / 255.0,
                                      (stop.argb >> 24) / 255.0);
  }
  cairo_set_source(cr, fill);
  cairo_paint(cr);
  cairo_pattern_destroy(fill);
  cairo_destroy(cr);
  cairo_surface_flush(image);
  const auto stride = static_cast<gsize>(cairo_image_surface_get_stride(image));
  GBytes* bytes = g_bytes_new(cairo_image_surface_get_data(image), stride * static_cast<gsize>(rows));
  cairo_surface_destroy(image);
  // Cairo's ARGB32 is GDK's default memory layout.
  const GObjectPtr<GdkTexture> texture(gdk_memory_texture_new(1, rows, GDK_MEMORY_DEFAULT, bytes, stride));
  g_bytes_unref(bytes);
  const graphene_rect_t bounds = GRAPHENE_RECT_INIT(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
  // The node holds a reference of its own.
  return gsk_texture_node_new(texture.get(), &bounds);
}

void snapshotLoading(GtkWidget* widget, GtkSnapshot* snapshot) {
  auto* self = TILVESEN_LOADING_VIEW(widget);
  const int width = gtk_widget_get_width(widget);
  const int height = gtk_widget_get_height(widget);
  const int scale = std::max(1, gtk_widget_get_scale_factor(widget));
  if (width > 0 && height > 0) {
    // The same node on every frame: the renderer sees that the background has not changed.
    if (self->background == nullptr || self->backgroundWidth != width || self->backgroundHeight != height ||
        self->backgroundScale != scale) {
      g_clear_pointer(&self->background, gsk_render_node_unref);
      self->background = makeBackground(self->brightness, width, height, scale);
      self->backgroundWidth = width;
      self->backgroundHeight = height;
      self->backgroundScale = scale;
    }
    gtk_snapshot_append_node(snapshot, self->background);
  }
  if (self->mascot != nullptr) {
    gtk_widget_snapshot_child(widget, self->mascot, snapshot);
  }
  gtk_widget_snapshot_child(widget, self->spinner, snapshot);
}

// The spinner turns only while the view is on screen: an unseen one would keep the frame clock
// ticking.
void mapLoading(GtkWidget* widget) {
  GTK_WIDGET_CLASS(tilvesen_loading_view_parent_class)->map(widget);
  gtk_spinner_start(GTK_SPINNER(TILVESEN_LOADING_VIEW(widget)->spinner));
}

void unmapLoading(GtkWidget* widget) {
  gtk_spinner_stop(GTK_SPINNER(TILVESEN_LOADING_VIEW(widget)->spinner));
  GTK_WIDGET_CLASS(tilvesen_loading_view_parent_class)->unmap(widget);
}

void hideFromAccessibility(GtkWidget* widget) {
  gtk_accessible_update_state(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
}

}  // namespace

static void tilvesen_loading_view_dispose(GObject* object) {
  auto* self = TILVESEN_LOADING_VIEW(object);
  g_clear_pointer(&self->mascot, gtk_widget_unparent);
  g_clear_pointer(&self->spinner, gtk_widget_unparent);
  g_clear_pointer(&self->background, gsk_render_node_unref);
  G_OBJECT_CLASS(tilvesen_loading_view_parent_class)->dispose(object);
}

static void tilvesen_loading_view_class_init(TilvesenLoadingViewClass* klass) {
  G_OBJECT_CLASS(klass)->dispose = tilvesen_loading_view_dispose;
  GtkWidgetClass* widgetClass = GTK_WIDGET_CLASS(klass);
  widgetClass->measure = measureLoading;
  widgetClass->size_allocate = allocateLoading;
  widgetClass->snapshot = snapshotLoading;
  widgetClass->map = mapLoading;
  widgetClass->unmap = unmapLoading;
  gtk_widget_class_set_css_name(widgetClass, "loading-view");
  // An alert is spoken when it appears: the loading label is announced once, on screen.
  gtk_widget_class_set_accessible_role(widgetClass, GTK_ACCESSIBLE_ROLE_ALERT);
}

static void tilvesen_loading_view_init(TilvesenLoadingView* self) {
  self->brightness = Brightness::light;
  self->mascot = nullptr;
  self->background = nullptr;
  self->backgroundWidth = 0;
  self->backgroundHeight = 0;
  self->backgroundScale = 0;
  self->spinner = gtk_spinner_new();
  gtk_spinner_start(GTK_SPINNER(self->spinner));
  gtk_widget_set_size_request(self->spinner, LoadingView::kSpinnerSize, LoadingView::kSpinnerSize);
  hideFromAccessibility(self->spinner);
  gtk_widget_set_parent(self->spinner, GTK_WIDGET(self));
  gtk_widget_set_hexpand(GTK_WIDGET(self), TRUE);
  gtk_widget_set_vexpand(GTK_WIDGET(self), TRUE);
  gtk_widget_add_css_class(GTK_WIDGET(self), "tilvesen-screen");
}

namespace tilvesen {
namespace {

engine::GObjectPtr<GdkTexture>& LogoCache() {
  static engine::GObjectPtr<GdkTexture> logo;
  return logo;
}

}  // namespace

GtkWidget* LoadingView::create(Brightness brightness, const AppLocalizations& localizations,
                               std::function<void()> onWave) {
  auto* view = TILVESEN_LOADING_VIEW(g_object_new(tilvesen_loading_view_get_type(), nullptr));
  view->mascot = RobotMascot::create(0, std::move(onWave), cachedLogo());
  gtk_widget_insert_after(view->mascot, GTK_WIDGET(view), nullptr);
  update(GTK_WIDGET(view), brightness, localizations);
  return GTK_WIDGET(view);
}

void LoadingView::update(GtkWidget* widget, Brightness brightness, const AppLocalizations& localizations) {
  if (widget == nullptr || !G_TYPE_CHECK_INSTANCE_TYPE(widget, tilvesen_loading_view_get_type())) {
    return;
  }
  auto* view = TILVESEN_LOADING_VIEW(widget);
  if (view->brightness != brightness) {
    view->brightness = brightness;
    g_clear_pointer(&view->background, gsk_render_node_unref);
    gtk_widget_queue_draw(widget);
  }
  const std::string label(localizations.loadingLabel());
  gtk_accessible_update_property(GTK_ACCESSIBLE(view), GTK_ACCESSIBLE_PROPERTY_LABEL, label.c_str(), -1);
}

double LoadingView::mascotWidth(double maxWidth, double maxHeight, double bottomInset) {
  const double byHeight = (maxHeight - 2.0 * (kMascotEdgeGap + bottomInset)) * 15.0 / 13.0;
  return std::max(0.0, std::min({kMaxMascotWidth, maxWidth - 20.0, byHeight}));
}

engine::Task<void> LoadingView::precacheLogo(std::string path) {
  if (LogoCache()) {
    co_return;
  }
  engine::GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
  auto result =
      co_await engine::AsyncOperation([&file](GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
        g_file_load_bytes_async(file.get(), cancellable, callback, data);
      });
  GError* error = nullptr;
  GBytes* bytes = g_file_load_bytes_finish(file.get(), result.get(), nullptr, &error);
  if (bytes == nullptr) {
    g_clear_error(&error);
    co_return;
  }
  GdkTexture* texture = gdk_texture_new_from_bytes(bytes, &error);
  g_bytes_unref(bytes);
  if (texture == nullptr) {
    g_clear_error(&error);
    co_return;
  }
  LogoCache() = engine::GObjectPtr<GdkTexture>(texture);
}

GdkTexture* LoadingView::cachedLogo() { return LogoCache().get(); }

void LoadingView::releaseLogo() { LogoCache().reset(); }

}  // namespace tilvesen
