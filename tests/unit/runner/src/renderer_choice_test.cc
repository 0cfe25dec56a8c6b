/*
 * Checks which WebKit environment variables are chosen for a kind of GL and a display platform,
 * and how that platform is guessed. The first two tests call RendererChoice() with a lookup over a
 * map, so they pass it no real environment. The last test changes the process environment instead,
 * since LikelyDisplayPlatform() takes no arguments, and builds a temporary runtime folder for it.
 * Inputs and expected results stand side by side in tables, and a failure prints the case.
 */
#include "src/renderer_choice.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>

namespace tilvesen::runner {
namespace {

using Set = std::map<std::string, std::string>;

// Behaves like getenv: a missing name gives null, a name set to the empty string gives a pointer
// to an empty string, and the tables rely on that difference. The lambda keeps a reference to the
// map and hands out pointers into it, so the map must outlive both.
auto LookupIn(const Set& set) {
  return [&set](const char* name) -> const char* {
    auto it = set.find(name);
    return it == set.end() ? nullptr : it->second.c_str();
  };
}

TEST(RendererChoice, CpuRenderingWithoutAGpuUnlessTheUserChose) {
  using Vars = std::vector<EnvironmentVariable>;
  const EnvironmentVariable cpu = {"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1"};
  const EnvironmentVariable noDmaBuf = {"WEBKIT_DISABLE_DMABUF_RENDERER", "1"};
  constexpr auto x11 = DisplayPlatform::kX11;
  constexpr auto wayland = DisplayPlatform::kWayland;
  struct Case {
    const char* name;
    DisplayGl gl;
    DisplayPlatform platform;
    Set set;
    Vars expected;
  };
  // The two variables are decided separately. Without hardware GL, CPU drawing is expected on
  // either platform and the dma-buf switch on X11 alone. A name the user has set, to whatever
  // value, is left out while the other one can still appear. Where both are expected, CPU drawing
  // comes first, and the order counts in the comparison.
  const std::vector<Case> cases = {
      {"gpu", DisplayGl::kHardware, x11, {}, {}},
      {"gpu, wayland", DisplayGl::kHardware, wayland, {}, {}},
      {"gpu, user's choice", DisplayGl::kHardware, x11, {{"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "0"}}, {}},
      {"software", DisplayGl::kSoftware, x11, {}, {cpu, noDmaBuf}},
      {"software, wayland keeps dma-buf", DisplayGl::kSoftware, wayland, {}, {cpu}},
      {"no gl", DisplayGl::kNone, x11, {}, {cpu, noDmaBuf}},
      {"user's webkit choice, even empty", DisplayGl::kSoftware, x11, {{"WEBKIT_SKIA_ENABLE_CPU_RENDERING", ""}}, {noDmaBuf}},
      {"user's webkit choice, no gl", DisplayGl::kNone, wayland, {{"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "0"}}, {}},
      {"user's dma-buf choice", DisplayGl::kSoftware, x11, {{"WEBKIT_DISABLE_DMABUF_RENDERER", "0"}}, {cpu}},
      {"both the user's", DisplayGl::kNone, x11,
       {{"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "0"}, {"WEBKIT_DISABLE_DMABUF_RENDERER", "0"}}, {}},
      // GTK 3 has no renderer to choose: a GTK 4 variable changes nothing.
      {"user's gtk 4 renderer", DisplayGl::kSoftware, x11, {{"GSK_RENDERER", "ngl"}}, {cpu, noDmaBuf}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RendererChoice(c.gl, c.platform, LookupIn(c.set)), c.expected) << c.name;
  }
}

// GTK 3 draws with Cairo whatever the display offers: nothing of GDK's or GSK's is ever chosen.
TEST(RendererChoice, LeavesGtkAlone) {
  const Set none;
  const Set gtkVariables = {{"GDK_DEBUG", "interactive"}, {"GDK_GL", "always"}, {"GSK_RENDERER", "cairo"}};
  for (DisplayGl gl : {DisplayGl::kHardware, DisplayGl::kSoftware, DisplayGl::kNone}) {
    for (DisplayPlatform platform : {DisplayPlatform::kX11, DisplayPlatform::kWayland}) {
      // Three kinds of GL, two platforms and two environments make 12 calls. An empty result
      // passes, as the test is about what must not appear.
      for (const Set* set : {&none, &gtkVariables}) {
        for (const auto& [name, value] : RendererChoice(gl, platform, LookupIn(*set))) {
          EXPECT_TRUE(name == "WEBKIT_SKIA_ENABLE_CPU_RENDERING" || name == "WEBKIT_DISABLE_DMABUF_RENDERER")
              << name << "=" << value;
        }
      }
    }
  }
}

// As GDK picks its backend: GDK_BACKEND's order, then a Wayland session's socket.
TEST(RendererChoice, TheLikelyPlatformFollowsGdkBackendAndTheSession) {
  // mkdtemp writes the folder's final name over the six X's, so this has to be a writable array.
  char folder[] = "/tmp/tilvesen-runtime-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string socket = std::string(folder) + "/wayland-0";
  // An empty regular file is enough: the case with neither variable set but with this folder
  // expects Wayland.
  ASSERT_TRUE(std::ofstream(socket).good());
  struct Case {
    const char* backend;          // GDK_BACKEND, or null
    const char* waylandDisplay;   // WAYLAND_DISPLAY, or null
    bool runtimeSocket;           // XDG_RUNTIME_DIR holds wayland-0
    DisplayPlatform expected;
  };
  constexpr auto x11 = DisplayPlatform::kX11;
  constexpr auto wayland = DisplayPlatform::kWayland;
  const Case cases[] = {
      {nullptr, nullptr, false, x11},
      {nullptr, "wayland-1", false, wayland},
      {nullptr, nullptr, true, wayland},
      {"", "wayland-1", false, wayland},
      {"x11", "wayland-1", true, x11},
      {"x11,wayland", "wayland-1", true, x11},
      {"wayland,x11", "wayland-1", false, wayland},
      {"wayland", nullptr, false, x11},  // no session: GDK cannot open one
      {"*", "wayland-1", false, wayland},
  };
  for (const auto& c : cases) {
    // Null has to unset the variable, because values stay in the process from one case to the next
    // and an empty GDK_BACKEND is a case of its own.
    auto put = [](const char* name, const char* value) {
      value == nullptr ? unsetenv(name) : setenv(name, value, 1);
    };
    put("GDK_BACKEND", c.backend);
    put("WAYLAND_DISPLAY", c.waylandDisplay);
    setenv("XDG_RUNTIME_DIR", c.runtimeSocket ? folder : "/nonexistent", 1);
    EXPECT_EQ(LikelyDisplayPlatform(), c.expected)
        << (c.backend ? c.backend : "(unset)") << " " << (c.waylandDisplay ? c.waylandDisplay : "-")
        << " " << c.runtimeSocket;
  }
  // rmdir removes only an empty folder, so the file goes first.
  std::remove(socket.c_str());
  rmdir(folder);
}

}  // namespace
}  // namespace tilvesen::runner
