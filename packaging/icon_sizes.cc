// Writes the app's icon at the hicolor theme's sizes from one logo, at build time:
//   tilvesen-icon-sizes LOGO.png OUTPUT_DIR ICON_NAME SIZE...
// gives OUTPUT_DIR/hicolor/<size>x<size>/apps/ICON_NAME.png. A logo that is not square is centred
// on a transparent square first, so that no size distorts it.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

GdkPixbuf* Squared(GdkPixbuf* logo) {
  int width = gdk_pixbuf_get_width(logo);
  int height = gdk_pixbuf_get_height(logo);
  if (width == height && gdk_pixbuf_get_has_alpha(logo)) {
    return GDK_PIXBUF(g_object_ref(logo));
  }
  int side = std::max(width, height);
  GdkPixbuf* square = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, side, side);
  gdk_pixbuf_fill(square, 0x00000000);
  int x = (side - width) / 2;
  int y = (side - height) / 2;
  gdk_pixbuf_composite(logo, square, x, y, width, height, x, y, 1.0, 1.0, GDK_INTERP_NEAREST, 255);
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
