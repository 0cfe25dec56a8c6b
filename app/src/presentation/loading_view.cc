#include "src/presentation/loading_view.h"

#include <cairo.h>
#include <gio/gio.h>

#include <algorithm>
#include <cmath>
#include <memory>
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

G_DECLARE_FINAL_TYPE(TilvesenLoadingView, tilvesen_loading_view, TILVESEN, LOADING_VIEW, GtkContainer)

// A container of two internal children: they are drawn, mapped and allocated with it, but
// gtk_container_get_children(), and with it the accessibility tree, sees none.
struct _TilvesenLoadingView {
  GtkContainer parent_instance;
  Brightness brightness;
  GtkWidget* mascot;
  GtkWidget* spinner;
  // The background, made for this height and brightness.
  cairo_pattern_t* background;
  int backgroundHeight;
};

G_DEFINE_FINAL_TYPE(TilvesenLoadingView, tilvesen_loading_view, GTK_TYPE_CONTAINER)

namespace {

// Takes whatever it is given; the mascot shrinks to fit.
void preferredSize(GtkWidget*, int* minimum, int* natural) {
  *minimum = 0;
  *natural = 0;
}

void allocateLoading(GtkWidget* widget, GtkAllocation* allocation) {
  auto* self = TILVESEN_LOADING_VIEW(widget);
  gtk_widget_set_allocation(widget, allocation);
  const int width = allocation->width;
  const int height = allocation->height;
  const int bottomInset = 0;
  // Children of a widget without a window of its own are placed in its parent's coordinates.
  if (self->spinner != nullptr) {
    GtkRequisition spinnerSize;
    gtk_widget_get_preferred_size(self->spinner, nullptr, &spinnerSize);
    GtkAllocation spinner = {
        .x = allocation->x + (width - spinnerSize.width) / 2,
        .y = allocation->y + height - bottomInset - LoadingView::kSpinnerGap - spinnerSize.height,
        .width = spinnerSize.width,
        .height = spinnerSize.height,
    };
    gtk_widget_size_allocate(self->spinner, &spinner);
  }
  if (self->mascot != nullptr) {
    const double size = LoadingView::mascotWidth(width, height, bottomInset);
    tilvesen::RobotMascot::setSize(self->mascot, size);
    gtk_widget_get_preferred_size(self->mascot, nullptr, nullptr);
    const double mascotHeight = size * 13.0 / 15.0;
    // Centred on whole pixels, so that its frames are drawn pixel for pixel.
    GtkAllocation mascot = {
        .x = allocation->x + static_cast<int>(std::round((width - size) / 2.0)),
        .y = allocation->y + static_cast<int>(std::round((height - mascotHeight) / 2.0)),
        .width = static_cast<int>(std::ceil(size)),
        .height = static_cast<int>(std::ceil(mascotHeight)),
    };
    gtk_widget_size_allocate(self->mascot, &mascot);
  }
}

// Top to bottom, in the view's own coordinates. Only the part that is redrawn is painted: while
// the mascot moves, the part behind it.
cairo_pattern_t* makeBackground(Brightness brightness, int height) {
  const BackgroundGradient gradient = BackgroundGradient::forBrightness(brightness);
  cairo_pattern_t* fill = cairo_pattern_create_linear(0, 0, 0, height);
  for (const BackgroundGradient::Stop& stop : gradient.stops) {
    cairo_pattern_add_color_stop_rgba(fill, stop.offset, ((stop.argb >> 16) & 0xFF) / 255.0,
                                      ((stop.argb >> 8) & 0xFF) / 255.0, (stop.argb & 0xFF) / 255.0,
                                      (stop.argb >> 24) / 255.0);
  }
  return fill;
}

void clearBackground(TilvesenLoadingView* self) {
  if (self->background != nullptr) {
    cairo_pattern_destroy(self->background);
    self->background = nullptr;
  }
}

gboolean drawLoading(GtkWidget* widget, cairo_t* cr) {
  auto* self = TILVESEN_LOADING_VIEW(widget);
  const int width = gtk_widget_get_allocated_width(widget);
  const int height = gtk_widget_get_allocated_height(widget);
  if (width > 0 && height > 0) {
    if (self->background == nullptr || self->backgroundHeight != height) {
      clearBackground(self);
      self->background = makeBackground(self->brightness, height);
      self->backgroundHeight = height;
    }
    cairo_set_source(cr, self->background);
    cairo_paint(cr);
  }
  // The children, in the order forall gives them.
  return GTK_WIDGET_CLASS(tilvesen_loading_view_parent_class)->draw(widget, cr);
}

// The spinner turns only while the view is on screen: an unseen one would keep the frame clock
// ticking.
void mapLoading(GtkWidget* widget) {
  GTK_WIDGET_CLASS(tilvesen_loading_view_parent_class)->map(widget);
  if (GtkWidget* spinner = TILVESEN_LOADING_VIEW(widget)->spinner) {
    gtk_spinner_start(GTK_SPINNER(spinner));
  }
}

void unmapLoading(GtkWidget* widget) {
  if (GtkWidget* spinner = TILVESEN_LOADING_VIEW(widget)->spinner) {
    gtk_spinner_stop(GTK_SPINNER(spinner));
  }
  GTK_WIDGET_CLASS(tilvesen_loading_view_parent_class)->unmap(widget);
}

// The theme's spinner icon goes up to 32 px, and GTK 3 draws it no larger: scaled up to fill the
// spinner's 36 px, as GTK 4 draws it, and turned as the theme turns it.
const GObjectPtr<GtkCssProvider>& spinnerStyle() {
  static const GObjectPtr<GtkCssProvider> provider = [] {
    GObjectPtr<GtkCssProvider> style(gtk_css_provider_new());
    gtk_css_provider_load_from_data(style.get(),
                                    "@keyframes tilvesen-loading-spin {"
                                    "  from { -gtk-icon-transform: scale(1.125) rotate(0turn); }"
                                    "  to { -gtk-icon-transform: scale(1.125) rotate(1turn); } }"
                                    "spinner { -gtk-icon-transform: scale(1.125); }"
                                    "spinner:checked { animation: tilvesen-loading-spin 1s linear infinite; }",
                                    -1, nullptr);
    return style;
  }();
  return provider;
}

void forallLoading(GtkContainer* container, gboolean includeInternals, GtkCallback callback, gpointer data) {
  auto* self = TILVESEN_LOADING_VIEW(container);
  if (!includeInternals) {
    return;
  }
  GtkWidget* mascot = self->mascot;
  GtkWidget* spinner = self->spinner;
  if (mascot != nullptr) {
    callback(mascot, data);
  }
  if (spinner != nullptr) {
    callback(spinner, data);
  }
}

// A child destroyed from outside leaves through here.
void removeLoading(GtkContainer* container, GtkWidget* child) {
  auto* self = TILVESEN_LOADING_VIEW(container);
  if (child == self->mascot) {
    self->mascot = nullptr;
  } else if (child == self->spinner) {
    self->spinner = nullptr;
  } else {
    return;
  }
  gtk_widget_unparent(child);
}

}  // namespace

static void tilvesen_loading_view_dispose(GObject* object) {
  auto* self = TILVESEN_LOADING_VIEW(object);
  g_clear_pointer(&self->mascot, gtk_widget_unparent);
  g_clear_pointer(&self->spinner, gtk_widget_unparent);
  clearBackground(self);
  G_OBJECT_CLASS(tilvesen_loading_view_parent_class)->dispose(object);
}

static void tilvesen_loading_view_class_init(TilvesenLoadingViewClass* klass) {
  G_OBJECT_CLASS(klass)->dispose = tilvesen_loading_view_dispose;
  GtkWidgetClass* widgetClass = GTK_WIDGET_CLASS(klass);
  widgetClass->get_preferred_width = preferredSize;
  widgetClass->get_preferred_height = preferredSize;
  widgetClass->size_allocate = allocateLoading;
  widgetClass->draw = drawLoading;
  widgetClass->map = mapLoading;
  widgetClass->unmap = unmapLoading;
  GtkContainerClass* containerClass = GTK_CONTAINER_CLASS(klass);
  containerClass->forall = forallLoading;
  containerClass->remove = removeLoading;
  gtk_widget_class_set_css_name(widgetClass, "loading-view");
  // An alert is spoken when it appears: the loading label is announced once, on screen.
  gtk_widget_class_set_accessible_role(widgetClass, ATK_ROLE_ALERT);
}

static void tilvesen_loading_view_init(TilvesenLoadingView* self) {
  gtk_widget_set_has_window(GTK_WIDGET(self), FALSE);
  self->brightness = Brightness::light;
  self->mascot = nullptr;
  self->background = nullptr;
  self->backgroundHeight = 0;
  self->spinner = gtk_spinner_new();
  gtk_spinner_start(GTK_SPINNER(self->spinner));
  gtk_widget_set_size_request(self->spinner, LoadingView::kSpinnerSize, LoadingView::kSpinnerSize);
  gtk_style_context_add_provider(gtk_widget_get_style_context(self->spinner), GTK_STYLE_PROVIDER(spinnerStyle().get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  gtk_widget_set_parent(self->spinner, GTK_WIDGET(self));
  gtk_widget_show(self->spinner);
  gtk_widget_set_hexpand(GTK_WIDGET(self), TRUE);
  gtk_widget_set_vexpand(GTK_WIDGET(self), TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(GTK_WIDGET(self)), "tilvesen-screen");
}

namespace tilvesen {
namespace {

engine::GObjectPtr<GdkPixbuf>& LogoCache() {
  static engine::GObjectPtr<GdkPixbuf> logo;
  return logo;
}

using Bytes = std::unique_ptr<GBytes, decltype(&g_bytes_unref)>;

}  // namespace

GtkWidget* LoadingView::create(Brightness brightness, const AppLocalizations& localizations,
                               std::function<void()> onWave) {
  auto* view = TILVESEN_LOADING_VIEW(g_object_new(tilvesen_loading_view_get_type(), nullptr));
  view->mascot = RobotMascot::create(0, std::move(onWave), cachedLogo());
  gtk_widget_set_parent(view->mascot, GTK_WIDGET(view));
  update(GTK_WIDGET(view), brightness, localizations);
  gtk_widget_show(GTK_WIDGET(view));
  return GTK_WIDGET(view);
}

void LoadingView::update(GtkWidget* widget, Brightness brightness, const AppLocalizations& localizations) {
  if (widget == nullptr || !G_TYPE_CHECK_INSTANCE_TYPE(widget, tilvesen_loading_view_get_type())) {
    return;
  }
  auto* view = TILVESEN_LOADING_VIEW(widget);
  if (view->brightness != brightness) {
    view->brightness = brightness;
    clearBackground(view);
    gtk_widget_queue_draw(widget);
  }
  // ATK reports every naming after the first as a change, and an alert's change is read out: only
  // a new language renames it.
  const std::string label(localizations.loadingLabel());
  AtkObject* accessible = gtk_widget_get_accessible(widget);
  const char* name = atk_object_get_name(accessible);
  if (name == nullptr || label != name) {
    atk_object_set_name(accessible, label.c_str());
  }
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
  const Bytes bytes(g_file_load_bytes_finish(file.get(), result.get(), nullptr, &error), g_bytes_unref);
  if (!bytes) {
    g_clear_error(&error);
    co_return;
  }
  const engine::GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
  const bool written = gdk_pixbuf_loader_write_bytes(loader.get(), bytes.get(), &error);
  g_clear_error(&error);
  // A loader is always closed, also after a failed write.
  const bool closed = gdk_pixbuf_loader_close(loader.get(), written ? &error : nullptr);
  g_clear_error(&error);
  GdkPixbuf* logo = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (!written || !closed || logo == nullptr) {
    co_return;
  }
  LogoCache() = engine::RefObject(logo);
}

GdkPixbuf* LoadingView::cachedLogo() { return LogoCache().get(); }

void LoadingView::releaseLogo() { LogoCache().reset(); }

}  // namespace tilvesen
