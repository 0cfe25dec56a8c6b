#include "src/renderer_choice.h"

#include <gtest/gtest.h>
#include <stdlib.h>


namespace tilvesen::runner {
namespace {

// Xvfb has no DRI: whatever GL it offers is a software rasterizer's, GPU or not.
TEST(RendererChoiceOnXvfb, ChoosesCpuRenderingAndKeepsTheUsersVariable) {
  if (getenv("DISPLAY") == nullptr) {
    GTEST_SKIP() << "no X display";
  }
  unsetenv("WAYLAND_DISPLAY");
  EXPECT_NE(ProbeDisplayGl(), DisplayGl::kHardware);
  unsetenv("GSK_RENDERER");
  setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "0", 1);
  ApplyRendererChoice();
  EXPECT_STREQ(getenv("GSK_RENDERER"), "cairo");
  EXPECT_STREQ(getenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING"), "0");
}

}  // namespace
}  // namespace tilvesen::runner
