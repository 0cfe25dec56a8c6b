#include "src/presentation/robot_mascot/robot_mascot.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/gobject_ptr.h"
#include "src/presentation/robot_mascot/mascot_frames.h"
#include "src/presentation/robot_mascot/robot_painter.h"

using tilvesen::RobotMascot;
using tilvesen::RobotPainter;
using tilvesen::engine::GObjectPtr;

G_DECLARE_FINAL_TYPE(TilvesenRobotMascot, tilvesen_robot_mascot, TILVESEN, ROBOT_MASCOT, GtkWidget)

struct _TilvesenRobotMascot {
  GtkWidget parent_instance;
  double size;
  RobotPainter* painter;
  tilvesen::MascotFrames* frames;
  std::function<void()>* onWave;
  bool waved;
  bool disposed;
  // The loop: running or stopped at `value`; while running, `value` is `base` plus the time since
  // `start` (the first frame after it started or resumed).
  bool running;
  bool held;
  double value;
  double base;
  gint64 start;
  guint tick;
  GtkSettings* settings;
  gulong settingsHandler;
  GdkSurface* surface;
  gulong surfaceHandler;
  gulong afterPaintHandler;
  GdkFrameClock* afterPaintClock;
};

G_DEFINE_FINAL_TYPE(TilvesenRobotMascot, tilvesen_robot_mascot, GTK_TYPE_WIDGET)

namespace {

TilvesenRobotMascot* asMascot(GtkWidget* widget) {
  if (widget == nullptr || !G_TYPE_CHECK_INSTANCE_TYPE(widget, tilvesen_robot_mascot_get_type())) {
    return nullptr;
  }
  return TILVESEN_ROBOT_MASCOT(widget);
}

bool animationsEnabled(TilvesenRobotMascot* self) {
  gboolean enabled = TRUE;
  g_object_get(gtk_widget_get_settings(GTK_WIDGET(self)), "gtk-enable-animations", &enabled, nullptr);
  return enabled;
}

bool minimised(TilvesenRobotMascot* self) {
  return self->surface != nullptr && GDK_IS_TOPLEVEL(self->surface) &&
         (gdk_toplevel_get_state(GDK_TOPLEVEL(self->surface)) & GDK_TOPLEVEL_STATE_MINIMIZED) != 0;
}

// Runs onWave the first time only, and only while the mascot is on screen.
void wave(TilvesenRobotMascot* self) {
  if (self->waved || self->disposed || !gtk_widget_get_mapped(GTK_WIDGET(self))) {
    return;
  }
  self->waved = true;
  if (self->onWave != nullptr && *self->onWave) {
    // A copy: the callback may remove the mascot.
    const std::function<void()> onWave = *self->onWave;
    onWave();
  }
}

gboolean onTick(GtkWidget* widget, GdkFrameClock* clock, gpointer) {
  auto* self = TILVESEN_ROBOT_MASCOT(widget);
  const gint64 now = gdk_frame_clock_get_frame_time(clock);
  if (self->start < 0) {
    self->start = now;
  }
  const double elapsed = static_cast<double>(now - self->start) / 1e6 / RobotMascot::kLoopSeconds;
  const double value = self->base + elapsed;
  self->value = value - std::floor(value);
  gtk_widget_queue_draw(widget);
  if (!self->waved && self->value >= RobotMascot::kWavePhase) {
    wave(self);
  }
  return G_SOURCE_CONTINUE;
}

// Ticks exactly while the loop runs and the mascot can be seen.
void updateTicking(TilvesenRobotMascot* self) {
  GtkWidget* widget = GTK_WIDGET(self);
  const bool wanted = self->running && !self->disposed && gtk_widget_get_mapped(widget) && !minimised(self);
  if (wanted && self->tick == 0) {
    // Resumes from where it stood.
    self->base = self->value;
    self->start = -1;
    self->tick = gtk_widget_add_tick_callback(widget, onTick, nullptr, nullptr);
  } else if (!wanted && self->tick != 0) {
    gtk_widget_remove_tick_callback(widget, self->tick);
    self->tick = 0;
  }
}

void cancelWaveAfterPaint(TilvesenRobotMascot* self) {
  if (self->afterPaintHandler != 0) {
    g_signal_handler_disconnect(self->afterPaintClock, self->afterPaintHandler);
    self->afterPaintHandler = 0;
    self->afterPaintClock = nullptr;
  }
}

void onAfterPaint(GdkFrameClock*, gpointer data) {
  auto* self = TILVESEN_ROBOT_MASCOT(data);
  cancelWaveAfterPaint(self);
  wave(self);
}

// Reads the desktop's animation setting and follows it.
void readEnvironment(TilvesenRobotMascot* self) {
  GtkWidget* widget = GTK_WIDGET(self);
  if (self->held) {
    return;
  }
  if (!animationsEnabled(self)) {
    self->running = false;
    self->value = 0;
    updateTicking(self);
    gtk_widget_queue_draw(widget);
    // The still pose's first frame is drawn, then the mascot waves.
    GdkFrameClock* clock = gtk_widget_get_frame_clock(widget);
    if (!self->waved && clock != nullptr && self->afterPaintHandler == 0) {
      self->afterPaintClock = clock;
      self->afterPaintHandler = g_signal_connect(clock, "after-paint", G_CALLBACK(onAfterPaint), self);
    }
    return;
  }
  cancelWaveAfterPaint(self);
  self->running = true;
  updateTicking(self);
}

void onAnimationsChanged(GObject*, GParamSpec*, gpointer data) { readEnvironment(TILVESEN_ROBOT_MASCOT(data)); }

void onSurfaceState(GObject*, GParamSpec*, gpointer data) { updateTicking(TILVESEN_ROBOT_MASCOT(data)); }

void measureMascot(GtkWidget* widget, GtkOrientation orientation, int, int* minimum, int* natural, int* minimumBaseline,
                   int* naturalBaseline) {
  auto* self = TILVESEN_ROBOT_MASCOT(widget);
  const double extent = orientation == GTK_ORIENTATION_HORIZONTAL ? self->size : self->size * 13.0 / 15.0;
  // Its container decides the size; the natural one is what it would like.
  *minimum = 0;
  *natural = static_cast<int>(std::ceil(extent));
  *minimumBaseline = -1;
  *naturalBaseline = -1;
}

void snapshotMascot(GtkWidget* widget, GtkSnapshot* snapshot) {
  auto* self = TILVESEN_ROBOT_MASCOT(widget);
  if (!(self->size > 0)) {
    return;
  }
  const int scale = std::max(1, gtk_widget_get_scale_factor(widget));
  const int width = static_cast<int>(std::ceil(self->size * scale));
  const int height = static_cast<int>(std::ceil(self->size * 13.0 / 15.0 * scale));
  const auto paint = [self](cairo_t* cr) { self->painter->paint(cr, self->size, self->value); };
  // One image pixel to one device pixel.
  const graphene_rect_t bounds =
      GRAPHENE_RECT_INIT(0.0f, 0.0f, static_cast<float>(width) / scale, static_cast<float>(height) / scale);
  GtkNative* native = gtk_widget_get_native(widget);
  GskRenderer* renderer = native != nullptr ? gtk_native_get_renderer(native) : nullptr;
  if (renderer != nullptr && GSK_IS_CAIRO_RENDERER(renderer)) {
    cairo_surface_t* image = self->frames->drawImage(width, height, scale, paint);
    cairo_t* cr = gtk_snapshot_append_cairo(snapshot, &bounds);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(image);
    return;
  }
  const GObjectPtr<GdkTexture> frame(self->frames->draw(width, height, scale, paint));
  gtk_snapshot_append_texture(snapshot, frame.get(), &bounds);
}

void mapMascot(GtkWidget* widget) {
  GTK_WIDGET_CLASS(tilvesen_robot_mascot_parent_class)->map(widget);
  readEnvironment(TILVESEN_ROBOT_MASCOT(widget));
}

void unmapMascot(GtkWidget* widget) {
  GTK_WIDGET_CLASS(tilvesen_robot_mascot_parent_class)->unmap(widget);
  auto* self = TILVESEN_ROBOT_MASCOT(widget);
  cancelWaveAfterPaint(self);
  updateTicking(self);
}

void realizeMascot(GtkWidget* widget) {
  GTK_WIDGET_CLASS(tilvesen_robot_mascot_parent_class)->realize(widget);
  auto* self = TILVESEN_ROBOT_MASCOT(widget);
  self->settings = GTK_SETTINGS(g_object_ref(gtk_widget_get_settings(widget)));
  self->settingsHandler =
      g_signal_connect(self->settings, "notify::gtk-enable-animations", G_CALLBACK(onAnimationsChanged), self);
  if (GtkNative* native = gtk_widget_get_native(widget)) {
    if (GdkSurface* surface = gtk_native_get_surface(native)) {
      self->surface = GDK_SURFACE(g_object_ref(surface));
      self->surfaceHandler = g_signal_connect(surface, "notify::state", G_CALLBACK(onSurfaceState), self);
    }
  }
}

void disconnectEnvironment(TilvesenRobotMascot* self) {
  cancelWaveAfterPaint(self);
  if (self->settings != nullptr) {
    g_signal_handler_disconnect(self->settings, self->settingsHandler);
    g_clear_object(&self->settings);
  }
  if (self->surface != nullptr) {
    g_signal_handler_disconnect(self->surface, self->surfaceHandler);
    g_clear_object(&self->surface);
  }
}

void unrealizeMascot(GtkWidget* widget) {
  disconnectEnvironment(TILVESEN_ROBOT_MASCOT(widget));
  GTK_WIDGET_CLASS(tilvesen_robot_mascot_parent_class)->unrealize(widget);
}

}  // namespace

static void tilvesen_robot_mascot_dispose(GObject* object) {
  auto* self = TILVESEN_ROBOT_MASCOT(object);
  self->disposed = true;
  updateTicking(self);
  disconnectEnvironment(self);
  G_OBJECT_CLASS(tilvesen_robot_mascot_parent_class)->dispose(object);
}

static void tilvesen_robot_mascot_finalize(GObject* object) {
  auto* self = TILVESEN_ROBOT_MASCOT(object);
  delete self->frames;
  delete self->painter;
  delete self->onWave;
  G_OBJECT_CLASS(tilvesen_robot_mascot_parent_class)->finalize(object);
}

static void tilvesen_robot_mascot_class_init(TilvesenRobotMascotClass* klass) {
  G_OBJECT_CLASS(klass)->dispose = tilvesen_robot_mascot_dispose;
  G_OBJECT_CLASS(klass)->finalize = tilvesen_robot_mascot_finalize;
  GtkWidgetClass* widgetClass = GTK_WIDGET_CLASS(klass);
  widgetClass->measure = measureMascot;
  widgetClass->snapshot = snapshotMascot;
  widgetClass->map = mapMascot;
  widgetClass->unmap = unmapMascot;
  widgetClass->realize = realizeMascot;
  widgetClass->unrealize = unrealizeMascot;
  gtk_widget_class_set_css_name(widgetClass, "robot-mascot");
  // A picture only: the loading view speaks for it.
  gtk_widget_class_set_accessible_role(widgetClass, GTK_ACCESSIBLE_ROLE_PRESENTATION);
}

static void tilvesen_robot_mascot_init(TilvesenRobotMascot* self) {
  self->size = 0;
  self->painter = new RobotPainter();
  self->frames = new tilvesen::MascotFrames();
  self->onWave = nullptr;
  self->waved = false;
  self->disposed = false;
  self->running = false;
  self->held = false;
  self->value = 0;
  self->base = 0;
  self->start = -1;
  self->tick = 0;
  self->settings = nullptr;
  self->settingsHandler = 0;
  self->surface = nullptr;
  self->surfaceHandler = 0;
  self->afterPaintHandler = 0;
  self->afterPaintClock = nullptr;
  gtk_accessible_update_state(GTK_ACCESSIBLE(self), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
}

namespace tilvesen {

GtkWidget* RobotMascot::create(double size, std::function<void()> onWave, GdkTexture* logo) {
  auto* self = TILVESEN_ROBOT_MASCOT(g_object_new(tilvesen_robot_mascot_get_type(), nullptr));
  self->size = std::isfinite(size) && size > 0 ? size : 0;
  self->onWave = new std::function<void()>(std::move(onWave));
  setLogo(GTK_WIDGET(self), logo);
  return GTK_WIDGET(self);
}

void RobotMascot::setSize(GtkWidget* mascot, double size) {
  auto* self = asMascot(mascot);
  const double clean = std::isfinite(size) && size > 0 ? size : 0;
  if (self == nullptr || clean == self->size) {
    return;
  }
  self->size = clean;
  gtk_widget_queue_draw(mascot);
}

void RobotMascot::setLogo(GtkWidget* mascot, GdkTexture* logo) {
  auto* self = asMascot(mascot);
  if (self == nullptr) {
    return;
  }
  if (logo == nullptr) {
    self->painter->setLogo(nullptr);
  } else {
    // Cairo's ARGB32 is the texture's default memory layout.
    const int width = gdk_texture_get_width(logo);
    const int height = gdk_texture_get_height(logo);
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
      cairo_surface_flush(image);
      gdk_texture_download(logo, cairo_image_surface_get_data(image),
                           static_cast<gsize>(cairo_image_surface_get_stride(image)));
      cairo_surface_mark_dirty(image);
      self->painter->setLogo(image);
    }
    cairo_surface_destroy(image);
  }
  gtk_widget_queue_draw(mascot);
}

void RobotMascot::hold(GtkWidget* mascot, std::optional<double> phase) {
  auto* self = asMascot(mascot);
  if (self == nullptr) {
    return;
  }
  if (!phase) {
    self->held = false;
    if (gtk_widget_get_mapped(mascot)) {
      readEnvironment(self);
    }
    return;
  }
  self->held = true;
  self->running = false;
  self->value = std::isfinite(*phase) ? *phase - std::floor(*phase) : 0.0;
  updateTicking(self);
  gtk_widget_queue_draw(mascot);
}

double RobotMascot::phase(GtkWidget* mascot) {
  auto* self = asMascot(mascot);
  return self == nullptr ? 0 : self->value;
}

bool RobotMascot::isTicking(GtkWidget* mascot) {
  auto* self = asMascot(mascot);
  return self != nullptr && self->tick != 0;
}

bool RobotMascot::hasWaved(GtkWidget* mascot) {
  auto* self = asMascot(mascot);
  return self != nullptr && self->waved;
}

}  // namespace tilvesen
