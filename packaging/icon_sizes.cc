// Writes the app's icon at the hicolor theme's sizes from one logo, at build time:
//   tilvesen-icon-sizes LOGO.png OUTPUT_DIR ICON_NAME SIZE...
// gives OUTPUT_DIR/hicolor/<size>x<size>/apps/ICON_NAME.png.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct Area {
  int x;
  int y;
  int width;
  int height;
};

// The smallest rectangle holding every pixel that is not fully transparent.
Area VisibleArea(GdkPixbuf* image) {
  const int width = gdk_pixbuf_get_width(image);
  const int height = gdk_pixbuf_get_height(image);
  Area area{0, 0, width, height};
  if (!gdk_pixbuf_get_has_alpha(image) || gdk_pixbuf_get_n_channels(image) != 4) {
    return area;
  }
  const guchar* pixels = gdk_pixbuf_read_pixels(image);
  const int stride = gdk_pixbuf_get_rowstride(image);
  int left = width;
  int right = -1;
  int top = height;
  int bottom = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (pixels[y * stride + x * 4 + 3] != 0) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  if (right < 0) {
    return area;
  }
  return Area{left, top, right - left + 1, bottom - top + 1};
}

// The logo's visible part centred on a transparent square with a small margin, so that the icon
// fills its size the way the theme's other icons do and no size distorts it.
GdkPixbuf* Squared(GdkPixbuf* logo) {
  Area area = VisibleArea(logo);
  int side = std::max(area.width, area.height);
  side += side / 16;
  GdkPixbuf* square = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, side, side);
  gdk_pixbuf_fill(square, 0x00000000);
  int x = (side - area.width) / 2;
  int y = (side - area.height) / 2;
  gdk_pixbuf_composite(logo, square, x, y, area.width, area.height, x - area.x, y - area.y, 1.0, 1.0,
                       GDK_INTERP_NEAREST, 255);
  return square;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s LOGO OUTPUT_DIR ICON_NAME SIZE...\n", argv[0]);
    return 2;
  }
  GError* error = nullptr;
  GdkPixbuf* logo = gdk_pixbuf_new_from_file(argv[1], &error);
  if (logo == nullptr) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error->message);
    g_error_free(error);
    return 1;
  }
  GdkPixbuf* square = Squared(logo);
  g_object_unref(logo);
  int status = 0;
  for (int i = 4; i < argc && status == 0; ++i) {
    char* end = nullptr;
    long size = std::strtol(argv[i], &end, 10);
    if (end == argv[i] || *end != '\0' || size < 8 || size > 1024) {
      std::fprintf(stderr, "not an icon size: %s\n", argv[i]);
      status = 2;
      break;
    }
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path folder = std::filesystem::path(argv[2]) / "hicolor" / name / "apps";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string file = (folder / (std::string(argv[3]) + ".png")).string();
    GdkPixbuf* scaled =
        gdk_pixbuf_scale_simple(square, static_cast<int>(size), static_cast<int>(size), GDK_INTERP_HYPER);
    if (scaled == nullptr || !gdk_pixbuf_save(scaled, file.c_str(), "png", &error, nullptr)) {
      std::fprintf(stderr, "%s: %s\n", file.c_str(), error != nullptr ? error->message : "cannot scale");
      g_clear_error(&error);
      status = 1;
    }
    g_clear_object(&scaled);
  }
  g_object_unref(square);
  return status;
}
