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
    // Software drawing gives the same pixels on every machine.
    ::setenv("GSK_RENDERER", "cairo", 1);
    ::setenv("GTK_THEME", "Adwaita", 1);
    ASSERT_TRUE(gtk_init_check()) << "no display; run under xvfb-run";
  }
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new GtkEnvironment);

}  // namespace

bool iterateUntil(const std::function<bool()>& done, int timeoutMs) {
  return RunUntil(done, std::chrono::milliseconds(timeoutMs));
}

ShownWindow::ShownWindow(GtkWidget* child, int width, int height) {
  _window = GTK_WINDOW(gtk_window_new());
  gtk_window_set_decorated(_window, FALSE);
  gtk_window_set_default_size(_window, width, height);
  gtk_window_set_child(_window, child);
  gtk_window_present(_window);
  iterateUntil([&] {
    return gtk_widget_get_mapped(child) && gtk_widget_get_width(child) > 0 && gtk_widget_get_height(child) > 0;
  });
  // A few more turns so that a pending resize or relayout settles.
  for (int i = 0; i < 20; ++i) {
    g_main_context_iteration(nullptr, FALSE);
  }
}

ShownWindow::~ShownWindow() {
  gtk_window_destroy(_window);
  for (int i = 0; i < 5; ++i) {
    g_main_context_iteration(nullptr, FALSE);
  }
}

Rendered::Rendered(GtkWidget* widget) {
  _width = gtk_widget_get_width(widget);
  _height = gtk_widget_get_height(widget);
  if (_width <= 0 || _height <= 0) {
    return;
  }
  GdkPaintable* paintable = gtk_widget_paintable_new(widget);
  GtkSnapshot* snapshot = gtk_snapshot_new();
  gdk_paintable_snapshot(paintable, GDK_SNAPSHOT(snapshot), _width, _height);
  GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
  g_object_unref(paintable);
  if (node == nullptr) {
    return;
  }
  GskRenderer* renderer = gtk_native_get_renderer(gtk_widget_get_native(widget));
  const graphene_rect_t bounds = GRAPHENE_RECT_INIT(0.0f, 0.0f, static_cast<float>(_width),
                                                    static_cast<float>(_height));
  _texture = gsk_renderer_render_texture(renderer, node, &bounds);
  gsk_render_node_unref(node);
  _data.resize(static_cast<size_t>(_width) * _height * 4);
  gdk_texture_download(_texture, _data.data(), static_cast<gsize>(_width) * 4);
}

Rendered::~Rendered() {
  if (_texture != nullptr) {
    g_object_unref(_texture);
  }
}

uint32_t Rendered::pixel(int x, int y) const {
  if (_data.empty() || x < 0 || y < 0 || x >= _width || y >= _height) {
    return 0;
  }
  // Cairo's ARGB32 in native byte order.
  uint32_t value = 0;
  std::memcpy(&value, _data.data() + (static_cast<size_t>(y) * _width + x) * 4, 4);
  return value;
}

bool Rendered::savePng(const std::string& path) const {
  return _texture != nullptr && gdk_texture_save_to_png(_texture, path.c_str());
}

}  // namespace tilvesen::testing
