// The loading screen's cost: one painter frame, and the CPU the loading view uses while it
// animates against a bare Cairo stand-in of the same size, then that nothing runs once it is gone.
// The view benchmarks need an X display (run under xvfb-run); GTK 3 draws them with Cairo.
#include <benchmark/benchmark.h>
// After benchmark: see the header.
#include <cairo.h>
#include <gtk/gtk.h>
#include <time.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "engine/gobject_ptr.h"
#include "l10n/app_localizations.h"
#include "src/presentation/robot_mascot/robot_mascot.h"
#include "src/presentation/robot_mascot/robot_painter.h"
#include "src/presentation/loading_view.h"

namespace {

using Clock = std::chrono::steady_clock;

cairo_surface_t* loadLogo() {
  cairo_surface_t* logo = cairo_image_surface_create_from_png(TILVESEN_LOGO_PATH);
  if (cairo_surface_status(logo) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(logo);
    return nullptr;
  }
  return logo;
}

void BM_PainterFrame(benchmark::State& state) {
  const double scale = static_cast<double>(state.range(0));
  const double width = 330;
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width * scale),
                                                       static_cast<int>(std::ceil(width * 13 / 15 * scale)));
  cairo_surface_set_device_scale(target, scale, scale);
  tilvesen::RobotPainter painter;
  cairo_surface_t* logo = loadLogo();
  painter.setLogo(logo);
  if (logo != nullptr) {
    cairo_surface_destroy(logo);
  }
  double phase = 0;
  for (auto _ : state) {
    cairo_t* cr = cairo_create(target);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    painter.paint(cr, width, phase);
    cairo_destroy(cr);
    cairo_surface_flush(target);
    // A frame at 60 Hz moves the 6-second loop on by 1/360.
    phase = std::fmod(phase + 1.0 / 360.0, 1.0);
  }
  cairo_surface_destroy(target);
}
BENCHMARK(BM_PainterFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

double processCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void iterateFor(std::chrono::milliseconds duration) {
  const auto end = Clock::now() + duration;
  while (Clock::now() < end) {
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(500);
  }
}

// CPU seconds per wall second while the main loop runs for `duration`.
double cpuShare(std::chrono::milliseconds duration) {
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_timeout_add(
      static_cast<guint>(duration.count()),
      [](gpointer data) {
        g_main_loop_quit(static_cast<GMainLoop*>(data));
        return G_SOURCE_REMOVE;
      },
      loop);
  const double cpuBefore = processCpuSeconds();
  const auto wallBefore = Clock::now();
  // Sleeps whenever nothing has work, as the app's own loop does.
  g_main_loop_run(loop);
  const double share =
      (processCpuSeconds() - cpuBefore) / std::chrono::duration<double>(Clock::now() - wallBefore).count();
  g_main_loop_unref(loop);
  return share;
}

// The stand-in: a drawing area of the mascot's size redrawing 40 moving gradient-filled shapes
// on every frame.
struct StandIn {
  gint64 start = -1;
  double t = 0;
};

gboolean drawStandIn(GtkWidget* widget, cairo_t* cr, gpointer data) {
  const double t = static_cast<StandIn*>(data)->t;
  const int width = gtk_widget_get_allocated_width(widget);
  const int height = gtk_widget_get_allocated_height(widget);
  for (int i = 0; i < 40; ++i) {
    const double x = width * (0.5 + 0.4 * std::sin(2 * M_PI * (t + i / 40.0)));
    const double y = height * (0.5 + 0.4 * std::cos(2 * M_PI * (2 * t + i / 17.0)));
    const double r = 8 + (i % 7) * 3;
    cairo_pattern_t* fill = cairo_pattern_create_linear(x - r, y - r, x + r, y + r);
    cairo_pattern_add_color_stop_rgba(fill, 0, 1, 1, 1, 0.9);
    cairo_pattern_add_color_stop_rgba(fill, 1, 0.3, 0.8, 0.9, 0.6);
    cairo_set_source(cr, fill);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);
  }
  return FALSE;
}

gboolean tickStandIn(GtkWidget* widget, GdkFrameClock* clock, gpointer data) {
  auto* standIn = static_cast<StandIn*>(data);
  const gint64 now = gdk_frame_clock_get_frame_time(clock);
  if (standIn->start < 0) {
    standIn->start = now;
  }
  standIn->t = std::fmod(static_cast<double>(now - standIn->start) / 6e6, 1.0);
  gtk_widget_queue_draw(widget);
  return G_SOURCE_CONTINUE;
}

GtkWindow* showWindow(GtkWidget* child) {
  GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_default_size(window, 1280, 720);
  gtk_widget_show(child);
  gtk_container_add(GTK_CONTAINER(window), child);
  gtk_window_present(window);
  iterateFor(std::chrono::milliseconds(500));
  return window;
}

// Every child, the container's own parts included.
std::vector<GtkWidget*> childrenOf(GtkWidget* widget) {
  std::vector<GtkWidget*> children;
  if (GTK_IS_CONTAINER(widget)) {
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget* child, gpointer data) { static_cast<std::vector<GtkWidget*>*>(data)->push_back(child); },
        &children);
  }
  return children;
}

void BM_LoadingViewCpu(benchmark::State& state) {
  if (!gtk_init_check(nullptr, nullptr)) {
    state.SkipWithError("no display; run under xvfb-run");
    return;
  }
  for (auto _ : state) {
    // The stand-in first, then the loading view, in the same run.
    StandIn standIn;
    GtkWidget* area = gtk_drawing_area_new();
    gtk_widget_set_size_request(area, 330, 286);
    gtk_widget_set_halign(area, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(area, GTK_ALIGN_CENTER);
    g_signal_connect(area, "draw", G_CALLBACK(drawStandIn), &standIn);
    gtk_widget_add_tick_callback(area, tickStandIn, &standIn, nullptr);
    GtkWindow* standInWindow = showWindow(area);
    const double standInShare = cpuShare(std::chrono::milliseconds(3000));
    gtk_widget_destroy(GTK_WIDGET(standInWindow));
    iterateFor(std::chrono::milliseconds(300));

    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* view =
        tilvesen::LoadingView::create(tilvesen::Brightness::light, tilvesen::lookupAppLocalizations("en"), [] {});
    const tilvesen::engine::GObjectPtr<GdkPixbuf> logo(gdk_pixbuf_new_from_file(TILVESEN_LOGO_PATH, nullptr));
    const std::vector<GtkWidget*> parts = childrenOf(view);
    if (logo && !parts.empty()) {
      // The mascot comes first.
      tilvesen::RobotMascot::setLogo(parts.front(), logo.get());
    }
    gtk_box_pack_start(GTK_BOX(box), view, TRUE, TRUE, 0);
    GtkWindow* window = showWindow(box);
    const double viewShare = cpuShare(std::chrono::milliseconds(3000));
    // Where it goes: the same with the spinner still, the mascot alone animating.
    for (GtkWidget* child : parts) {
      if (GTK_IS_SPINNER(child)) {
        gtk_spinner_stop(GTK_SPINNER(child));
      }
    }
    iterateFor(std::chrono::milliseconds(200));
    const double mascotShare = cpuShare(std::chrono::milliseconds(3000));
    // Gone from the window, which stays: nothing may tick or redraw any more.
    gtk_container_remove(GTK_CONTAINER(box), view);
    iterateFor(std::chrono::milliseconds(300));
    const double goneShare = cpuShare(std::chrono::milliseconds(2000));
    gtk_widget_destroy(GTK_WIDGET(window));
    iterateFor(std::chrono::milliseconds(200));

    state.SetIterationTime(3.0);
    state.counters["view_cpu_percent"] = 100 * viewShare;
    state.counters["stand_in_cpu_percent"] = 100 * standInShare;
    state.counters["mascot_only_cpu_percent"] = 100 * mascotShare;
    state.counters["ratio"] = standInShare > 0 ? viewShare / standInShare : 0;
    state.counters["gone_cpu_percent"] = 100 * goneShare;
    if (goneShare > 0.005) {
      state.SkipWithError("the CPU did not fall to 0 after the loading view was removed");
    }
  }
}

BENCHMARK(BM_LoadingViewCpu)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
