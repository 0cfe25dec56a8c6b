/*
 * Starts GTK for the test binary, shows widgets in real windows and copies their drawn pixels into
 * memory. ShownWindow turns the main loop until its child is mapped and sized; Rendered then draws
 * that child into an image. A Rendered must be made while the widget is mapped, but afterwards its
 * pixels no longer depend on the widget.
 */
#include "support/gtk_test_support.h"

#include "support/main_loop.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>

namespace tilvesen::testing {
namespace {

// GTK needs a display: one process-wide start for every test in the binary.
class GtkEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ::setenv("GTK_THEME", "Adwaita", 1);
    // gtk_init_check reports a missing display instead of ending the process, so the failure shows
    // up as a test message.
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display; run under xvfb-run";
  }
};

// GoogleTest owns the registered environment and deletes it, so nothing here may.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new GtkEnvironment);

}  // namespace

bool iterateUntil(const std::function<bool()>& done, int timeoutMs) {
  return RunUntil(done, std::chrono::milliseconds(timeoutMs));
}

ShownWindow::ShownWindow(GtkWidget* child, int width, int height) {
  _window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_decorated(_window, FALSE);
  gtk_window_set_default_size(_window, width, height);
  gtk_container_add(GTK_CONTAINER(_window), child);
  gtk_widget_show(child);
  gtk_window_present(_window);
  // Being mapped is not enough: a GTK widget starts with a 1 x 1 allocation, so both sides must
  // exceed 1 before drawing makes sense.
  iterateUntil([&] {
    return gtk_widget_get_mapped(child) && gtk_widget_get_allocated_width(child) > 1 &&
           gtk_widget_get_allocated_height(child) > 1;
  });
  // A few more turns so that a pending resize or relayout settles.
  for (int i = 0; i < 20; ++i) {
    g_main_context_iteration(nullptr, FALSE);
  }
}

ShownWindow::~ShownWindow() {
  // Destroying the window destroys the child inside it too; the turns that follow let the queued
  // work of closing run.
  gtk_widget_destroy(GTK_WIDGET(_window));
  for (int i = 0; i < 5; ++i) {
    g_main_context_iteration(nullptr, FALSE);
  }
}

Rendered::Rendered(GtkWidget* widget) {
  _width = gtk_widget_get_allocated_width(widget);
  _height = gtk_widget_get_allocated_height(widget);
  // With no surface and no data, pixel() gives 0 and savePng() false, while width() and height()
  // still tell the allocation.
  if (_width <= 0 || _height <= 0 || !gtk_widget_get_mapped(widget)) {
    return;
  }
  // The widget and its children drawn as the window would draw them, at one pixel per unit.
  _surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, _width, _height);
  cairo_t* cr = cairo_create(_surface);
  gtk_widget_draw(widget, cr);
  cairo_destroy(cr);
  cairo_surface_flush(_surface);
  const int stride = cairo_image_surface_get_stride(_surface);
  const uint8_t* pixels = cairo_image_surface_get_data(_surface);
  _data.resize(static_cast<size_t>(_width) * _height * 4);
  // Copied row by row because Cairo's stride may be wider than the pixels. The packed copy puts
  // pixel (3, 2) of a 10 wide image at byte (2 * 10 + 3) * 4 = 92.
  for (int y = 0; y < _height; ++y) {
    std::memcpy(_data.data() + static_cast<size_t>(y) * _width * 4, pixels + static_cast<size_t>(y) * stride,
                static_cast<size_t>(_width) * 4);
  }
}

Rendered::~Rendered() {
  if (_surface != nullptr) {
    cairo_surface_destroy(_surface);
  }
}

uint32_t Rendered::pixel(int x, int y) const {
  // Outside the image the answer is 0, the same as a fully transparent pixel.
  if (_data.empty() || x < 0 || y < 0 || x >= _width || y >= _height) {
    return 0;
  }
  // Cairo's ARGB32 in native byte order.
  uint32_t value = 0;
  std::memcpy(&value, _data.data() + (static_cast<size_t>(y) * _width + x) * 4, 4);
  return value;
}

bool Rendered::savePng(const std::string& path) const {
  return _surface != nullptr && cairo_surface_write_to_png(_surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace tilvesen::testing
