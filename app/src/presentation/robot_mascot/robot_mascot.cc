/*
 * Implements the mascot as a GTK widget without a window of its own, whose C++ state lives in a
 * separate struct. A frame clock tick advances the phase and queues a redraw; the draw handler has
 * the painter render that phase into a kept image and copies it to the widget. Mapping, the
 * animation setting and a released hold lead to `readEnvironment`, which decides whether the loop
 * runs, and `updateTicking` then adds or removes the tick to match. The user's callback runs only
 * through `wave`, reached from a tick or after the still pose is painted.
 */
#include "src/presentation/robot_mascot/robot_mascot.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/gobject_ptr.h"
#include "src/presentation/robot_mascot/mascot_frames.h"
#include "src/presentation/robot_mascot/robot_painter.h"

using tilvesen::RobotMascot;
using tilvesen::engine::GObjectPtr;

// Declared here and not in the header, so callers hold a plain GtkWidget and go through
// RobotMascot's static functions.
G_DECLARE_FINAL_TYPE(TilvesenRobotMascot, tilvesen_robot_mascot, TILVESEN, ROBOT_MASCOT, GtkWidget)

namespace {

// One per widget, made in init and deleted in finalize. It has to outlive dispose, because
// chaining up there can still reach the unmap and unrealize handlers, which read it.
struct MascotState {
  double size = 0;
  tilvesen::RobotPainter painter;
  tilvesen::MascotFrames frames;
  std::function<void()> onWave;
  bool waved = false;
  bool disposed = false;
  // The loop: running or stopped at `value`; while running, `value` is `base` plus the time since
  // `start` (the first frame after it started or resumed).
  bool running = false;
  // Set by `hold`; while it is true `readEnvironment` leaves the phase and the loop alone.
  bool held = false;
  double value = 0;
  double base = 0;
  // Frame time in microseconds. A negative value makes the next tick take its own time as the
  // start.
  gint64 start = -1;
  // 0 while no tick callback is installed, which is how `updateTicking` avoids adding a second
  // one.
  guint tick = 0;
  GObjectPtr<GtkSettings> settings;
  gulong settingsHandler = 0;
  // The window it is shown in, watched for being minimised.
  GObjectPtr<GtkWidget> window;
  gulong windowHandler = 0;
  gulong afterPaintHandler = 0;
  // Held without a reference, so it is meaningful only while `afterPaintHandler` is not 0; both
  // are cleared together.
  GdkFrameClock* afterPaintClock = nullptr;
};

}  // namespace

// GObject allocates the instance as zeroed memory and runs no C++ constructors, so the C++ members
// sit behind a pointer.
struct _TilvesenRobotMascot {
  GtkWidget parent_instance;
  MascotState* state;
};

G_DEFINE_FINAL_TYPE(TilvesenRobotMascot, tilvesen_robot_mascot, GTK_TYPE_WIDGET)

namespace {

// Null or a widget of another type gives null, on which the public setters do nothing and the
// queries return 0 or false.
TilvesenRobotMascot* asMascot(GtkWidget* widget) {
  if (widget == nullptr || !G_TYPE_CHECK_INSTANCE_TYPE(widget, tilvesen_robot_mascot_get_type())) {
    return nullptr;
  }
  return TILVESEN_ROBOT_MASCOT(widget);
}

bool animationsEnabled(TilvesenRobotMascot* self) {
  // Must be a gboolean: g_object_get writes a whole int through the pointer, more than a bool
  // holds.
  gboolean enabled = TRUE;
  g_object_get(gtk_widget_get_settings(GTK_WIDGET(self)), "gtk-enable-animations", &enabled, nullptr);
  return enabled;
}

// Without a known window, or before that window has its GdkWindow, the answer is false, so this
// alone does not stop the loop.
bool minimised(TilvesenRobotMascot* self) {
  GtkWidget* window = self->state->window.get();
  GdkWindow* surface = window != nullptr ? gtk_widget_get_window(window) : nullptr;
  return surface != nullptr && (gdk_window_get_state(surface) & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

// Runs onWave the first time only, and only while the mascot is on screen.
void wave(TilvesenRobotMascot* self) {
  MascotState& state = *self->state;
  if (state.waved || state.disposed || !gtk_widget_get_mapped(GTK_WIDGET(self))) {
    return;
  }
  // Set before the callback runs, so that a call back into the widget cannot wave twice; it is set
  // even when `onWave` is empty.
  state.waved = true;
  if (state.onWave) {
    // A copy: the callback may remove the mascot.
    const std::function<void()> onWave = state.onWave;
    onWave();
  }
}

// The first tick after a start or resume only records the time, so time spent hidden does not move
// the phase. With a base of 0.9, a tick 1.2 s later adds 0.2 and wraps 1.1 to 0.1.
gboolean onTick(GtkWidget* widget, GdkFrameClock* clock, gpointer) {
  auto* self = TILVESEN_ROBOT_MASCOT(widget);
  MascotState& state = *self->state;
  const gint64 now = gdk_frame_clock_get_frame_time(clock);
  if (state.start < 0) {
    state.start = now;
  }
  const double elapsed = static_cast<double>(now - state.start) / 1e6 / RobotMascot::kLoopSeconds;
  const double value = state.base + elapsed;
  state.value = value - std::floor(value);
  gtk_widget_queue_draw(widget);
  if (!state.waved && state.value >= RobotMascot::kWavePhase) {
    // Stays the last use of the state here, since the callback may remove the mascot.
    wave(self);
  }
  return G_SOURCE_CONTINUE;
}

// Ticks exactly while the loop runs and the mascot can be seen.
void updateTicking(TilvesenRobotMascot* self) {
  GtkWidget* widget = GTK_WIDGET(self);
  MascotState& state = *self->state;
  // Reads every condition afresh, so callers just change one and call this; a call that finds the
  // tick already right does nothing.
  const bool wanted = state.running && !state.disposed && gtk_widget_get_mapped(widget) && !minimised(self);
  if (wanted && state.tick == 0) {
    // Resumes from where it stood.
    state.base = state.value;
    state.start = -1;
    state.tick = gtk_widget_add_tick_callback(widget, onTick, nullptr, nullptr);
  } else if (!wanted && state.tick != 0) {
    gtk_widget_remove_tick_callback(widget, state.tick);
    state.tick = 0;
  }
}

void cancelWaveAfterPaint(TilvesenRobotMascot* self) {
  MascotState& state = *self->state;
  if (state.afterPaintHandler != 0) {
    g_signal_handler_disconnect(state.afterPaintClock, state.afterPaintHandler);
    state.afterPaintHandler = 0;
    state.afterPaintClock = nullptr;
  }
}

// Disconnects first, which makes this fire once and leaves nothing to touch after the callback.
void onAfterPaint(GdkFrameClock*, gpointer data) {
  auto* self = TILVESEN_ROBOT_MASCOT(data);
  cancelWaveAfterPaint(self);
  wave(self);
}

// Reads the desktop's animation setting and follows it.
void readEnvironment(TilvesenRobotMascot* self) {
  GtkWidget* widget = GTK_WIDGET(self);
  MascotState& state = *self->state;
  if (state.held) {
    return;
  }
  if (!animationsEnabled(self)) {
    state.running = false;
    // Phase 0 is the still pose, and also where the loop begins if animations are turned on again.
    state.value = 0;
    updateTicking(self);
    gtk_widget_queue_draw(widget);
    // The still pose's first frame is drawn, then the mascot waves.
    GdkFrameClock* clock = gtk_widget_get_frame_clock(widget);
    // At most one handler waits at a time. Without a frame clock nothing is connected, and the
    // next map comes through here again.
    if (!state.waved && clock != nullptr && state.afterPaintHandler == 0) {
      state.afterPaintClock = clock;
      state.afterPaintHandler = g_signal_connect(clock, "after-paint", G_CALLBACK(onAfterPaint), self);
    }
    return;
  }
  // Once the loop runs, the tick brings the wave at its own phase, so the one waiting for a paint
  // is dropped.
  cancelWaveAfterPaint(self);
  state.running = true;
  updateTicking(self);
}

void onAnimationsChanged(GObject*, GParamSpec*, gpointer data) { readEnvironment(TILVESEN_ROBOT_MASCOT(data)); }

gboolean onWindowState(GtkWidget*, GdkEventWindowState*, gpointer data) {
  updateTicking(TILVESEN_ROBOT_MASCOT(data));
  // FALSE lets the event go on to the window's other handlers.
  return FALSE;
}

// Its container decides the size; the natural one is what it would like.
void preferredWidth(GtkWidget* widget, int* minimum, int* natural) {
  *minimum = 0;
  *natural = static_cast<int>(std::ceil(TILVESEN_ROBOT_MASCOT(widget)->state->size));
}

// The drawing is 15 wide to 13 high, so a size of 150 asks for 130.
void preferredHeight(GtkWidget* widget, int* minimum, int* natural) {
  *minimum = 0;
  *natural = static_cast<int>(std::ceil(TILVESEN_ROBOT_MASCOT(widget)->state->size * 13.0 / 15.0));
}

gboolean drawMascot(GtkWidget* widget, cairo_t* cr) {
  MascotState* state = TILVESEN_ROBOT_MASCOT(widget)->state;
  // `create` and `setSize` turn an unusable size into 0, which draws nothing.
  if (!(state->size > 0)) {
    return FALSE;
  }
  // One image pixel to one device pixel.
  const int scale = std::max(1, gtk_widget_get_scale_factor(widget));
  // Rounded up so that no partial pixel is cut off: size 100.5 at scale 2 gives 201 x 175 pixels,
  // copied below as 100.5 x 87.5 logical ones. The painter works in logical pixels, as the image
  // carries the scale.
  const int width = static_cast<int>(std::ceil(state->size * scale));
  const int height = static_cast<int>(std::ceil(state->size * 13.0 / 15.0 * scale));
  cairo_surface_t* image = state->frames.draw(
      width, height, scale, [state](cairo_t* frame) { state->painter.paint(frame, state->size, state->value); });
  cairo_set_source_surface(cr, image, 0, 0);
  cairo_rectangle(cr, 0, 0, static_cast<double>(width) / scale, static_cast<double>(height) / scale);
  cairo_fill(cr);
  return FALSE;
}

// Chains up first, because ticking and waving both require the widget to count as mapped already.
void mapMascot(GtkWidget* widget) {
  GTK_WIDGET_CLASS(tilvesen_robot_mascot_parent_class)->map(widget);
  readEnvironment(TILVESEN_ROBOT_MASCOT(widget));
}

// Chains up first here too: `updateTicking` removes the tick only once the widget no longer counts
// as mapped.
void unmapMascot(GtkWidget* widget) {
  GTK_WIDGET_CLASS(tilvesen_robot_mascot_parent_class)->unmap(widget);
  auto* self = TILVESEN_ROBOT_MASCOT(widget);
  cancelWaveAfterPaint(self);
  updateTicking(self);
}

// The settings and the toplevel depend on where the widget has been placed, so they are looked up
// here and let go again in unrealize.
void realizeMascot(GtkWidget* widget) {
  GTK_WIDGET_CLASS(tilvesen_robot_mascot_parent_class)->realize(widget);
  auto* self = TILVESEN_ROBOT_MASCOT(widget);
  MascotState& state = *self->state;
  state.settings = tilvesen::engine::RefObject(gtk_widget_get_settings(widget));
  state.settingsHandler =
      g_signal_connect(state.settings.get(), "notify::gtk-enable-animations", G_CALLBACK(onAnimationsChanged), self);
  if (GtkWidget* window = gtk_widget_get_toplevel(widget); GTK_IS_WINDOW(window)) {
    state.window = tilvesen::engine::RefObject(window);
    state.windowHandler = g_signal_connect(window, "window-state-event", G_CALLBACK(onWindowState), self);
  }
}

// Can be called repeatedly: dispose runs it and unrealize may run it again, finding the pointers
// already reset.
void disconnectEnvironment(TilvesenRobotMascot* self) {
  MascotState& state = *self->state;
  cancelWaveAfterPaint(self);
  if (state.settings) {
    g_signal_handler_disconnect(state.settings.get(), state.settingsHandler);
    state.settingsHandler = 0;
    state.settings.reset();
  }
  if (state.window) {
    g_signal_handler_disconnect(state.window.get(), state.windowHandler);
    state.windowHandler = 0;
    state.window.reset();
  }
}

// Disconnects before chaining up, while the widget still has its frame clock.
void unrealizeMascot(GtkWidget* widget) {
  disconnectEnvironment(TILVESEN_ROBOT_MASCOT(widget));
  GTK_WIDGET_CLASS(tilvesen_robot_mascot_parent_class)->unrealize(widget);
}

}  // namespace

static void tilvesen_robot_mascot_dispose(GObject* object) {
  auto* self = TILVESEN_ROBOT_MASCOT(object);
  // From here on the flag keeps `updateTicking` from starting a tick and `wave` from running the
  // callback, whatever handlers the parent's dispose sets off.
  self->state->disposed = true;
  updateTicking(self);
  disconnectEnvironment(self);
  G_OBJECT_CLASS(tilvesen_robot_mascot_parent_class)->dispose(object);
}

static void tilvesen_robot_mascot_finalize(GObject* object) {
  delete TILVESEN_ROBOT_MASCOT(object)->state;
  G_OBJECT_CLASS(tilvesen_robot_mascot_parent_class)->finalize(object);
}

static void tilvesen_robot_mascot_class_init(TilvesenRobotMascotClass* klass) {
  G_OBJECT_CLASS(klass)->dispose = tilvesen_robot_mascot_dispose;
  G_OBJECT_CLASS(klass)->finalize = tilvesen_robot_mascot_finalize;
  GtkWidgetClass* widgetClass = GTK_WIDGET_CLASS(klass);
  widgetClass->get_preferred_width = preferredWidth;
  widgetClass->get_preferred_height = preferredHeight;
  widgetClass->draw = drawMascot;
  widgetClass->map = mapMascot;
  widgetClass->unmap = unmapMascot;
  widgetClass->realize = realizeMascot;
  widgetClass->unrealize = unrealizeMascot;
  gtk_widget_class_set_css_name(widgetClass, "robot-mascot");
  // A picture only: the loading view speaks for it and does not list it.
  gtk_widget_class_set_accessible_role(widgetClass, ATK_ROLE_FILLER);
}

static void tilvesen_robot_mascot_init(TilvesenRobotMascot* self) {
  self->state = new MascotState();
  // It draws on its parent's window; GTK's default realize, which `realizeMascot` chains to,
  // requires this.
  gtk_widget_set_has_window(GTK_WIDGET(self), FALSE);
}

namespace tilvesen {

GtkWidget* RobotMascot::create(double size, std::function<void()> onWave, GdkPixbuf* logo) {
  auto* self = TILVESEN_ROBOT_MASCOT(g_object_new(tilvesen_robot_mascot_get_type(), nullptr));
  self->state->size = std::isfinite(size) && size > 0 ? size : 0;
  self->state->onWave = std::move(onWave);
  setLogo(GTK_WIDGET(self), logo);
  gtk_widget_show(GTK_WIDGET(self));
  return GTK_WIDGET(self);
}

void RobotMascot::setSize(GtkWidget* mascot, double size) {
  auto* self = asMascot(mascot);
  // NaN, infinity and negative sizes become 0, the same rule as in `create`, so the comparison
  // with the stored size is reliable.
  const double clean = std::isfinite(size) && size > 0 ? size : 0;
  if (self == nullptr || clean == self->state->size) {
    return;
  }
  self->state->size = clean;
  gtk_widget_queue_draw(mascot);
}

void RobotMascot::setLogo(GtkWidget* mascot, GdkPixbuf* logo) {
  auto* self = asMascot(mascot);
  if (self == nullptr) {
    return;
  }
  if (logo == nullptr) {
    self->state->painter.setLogo(nullptr);
  } else {
    // The painter samples premultiplied ARGB, as Cairo draws it.
    cairo_surface_t* image =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, gdk_pixbuf_get_width(logo), gdk_pixbuf_get_height(logo));
    // If the image could not be made, the painter is not called and keeps the logo it had.
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
      cairo_t* cr = cairo_create(image);
      gdk_cairo_set_source_pixbuf(cr, logo, 0, 0);
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      cairo_paint(cr);
      cairo_destroy(cr);
      self->state->painter.setLogo(image);
    }
    cairo_surface_destroy(image);
  }
  gtk_widget_queue_draw(mascot);
}

// Releasing continues from the held phase, since `updateTicking` takes the current value as its
// base; with animations off it goes to phase 0 instead. An unmapped mascot picks this up when it
// is next mapped. A given phase is wrapped into 0 to 1, so 1.25 shows 0.25 and -0.25 shows 0.75.
void RobotMascot::hold(GtkWidget* mascot, std::optional<double> phase) {
  auto* self = asMascot(mascot);
  if (self == nullptr) {
    return;
  }
  MascotState& state = *self->state;
  if (!phase) {
    state.held = false;
    if (gtk_widget_get_mapped(mascot)) {
      readEnvironment(self);
    }
    return;
  }
  state.held = true;
  state.running = false;
  state.value = std::isfinite(*phase) ? *phase - std::floor(*phase) : 0.0;
  updateTicking(self);
  gtk_widget_queue_draw(mascot);
}

double RobotMascot::phase(GtkWidget* mascot) {
  auto* self = asMascot(mascot);
  return self == nullptr ? 0 : self->state->value;
}

bool RobotMascot::isTicking(GtkWidget* mascot) {
  auto* self = asMascot(mascot);
  return self != nullptr && self->state->tick != 0;
}

bool RobotMascot::hasWaved(GtkWidget* mascot) {
  auto* self = asMascot(mascot);
  return self != nullptr && self->state->waved;
}

}  // namespace tilvesen
