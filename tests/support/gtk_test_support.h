#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <filesystem>
#include <vector>
#include <functional>
#include <string>

namespace tilvesen::testing {

// A window showing `child` at `width` x `height`, ready to be drawn.
// Destroys the window when it goes.
class ShownWindow {
 public:
  ShownWindow(GtkWidget* child, int width, int height);
  ShownWindow(const ShownWindow&) = delete;
  ShownWindow& operator=(const ShownWindow&) = delete;
  ~ShownWindow();

  GtkWindow* window() const { return _window; }

 private:
  GtkWindow* _window;
};

// Runs the main loop until `done` holds or `timeoutMs` passes.
bool iterateUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// The pixels of a drawn widget, 0xAARRGGBB each.
class Rendered {
 public:
  explicit Rendered(GtkWidget* widget);
  Rendered(const Rendered&) = delete;
  Rendered& operator=(const Rendered&) = delete;
  ~Rendered();

  int width() const { return _width; }
  int height() const { return _height; }
  uint32_t pixel(int x, int y) const;
  bool savePng(const std::string& path) const;

 private:
  cairo_surface_t* _surface = nullptr;
  int _width = 0;
  int _height = 0;
  std::vector<uint8_t> _data;
};

#ifdef TILVESEN_SCREENSHOT_DIR
// Where a test keeps its pictures: the folder its own target names.
inline std::string screenshotPath(const std::string& name) {
  std::filesystem::create_directories(TILVESEN_SCREENSHOT_DIR);
  return std::string(TILVESEN_SCREENSHOT_DIR) + "/" + name + ".png";
}
#endif

}  // namespace tilvesen::testing
