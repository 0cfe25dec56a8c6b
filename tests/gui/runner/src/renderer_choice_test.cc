/*
 * Checks, through the environment variables it leaves behind, that the renderer choice turns to
 * CPU rendering on a display without hardware GL and does not override the user.
 */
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
  const char* gtkVariables[] = {"GSK_RENDERER", "GDK_DEBUG", "GDK_DISABLE", "GDK_GL"};
  // Cleared so that values inherited from the shell cannot play a part, and so that the loop at
  // the end can tell that none was set.
  for (const char* name : gtkVariables) {
    unsetenv(name);
  }
  setenv("GDK_BACKEND", "x11", 1);
  unsetenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING");
  unsetenv("WEBKIT_DISABLE_DMABUF_RENDERER");
  ApplyRendererChoice();
  EXPECT_STREQ(getenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING"), "1");
  EXPECT_STREQ(getenv("WEBKIT_DISABLE_DMABUF_RENDERER"), "1");
  // The first call chose 1 for both; a 0 that is already there has to survive the second.
  setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "0", 1);
  setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "0", 1);
  ApplyRendererChoice();
  EXPECT_STREQ(getenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING"), "0");
  EXPECT_STREQ(getenv("WEBKIT_DISABLE_DMABUF_RENDERER"), "0");
  for (const char* name : gtkVariables) {
    EXPECT_EQ(getenv(name), nullptr) << name;
  }
}

}  // namespace
}  // namespace tilvesen::runner
