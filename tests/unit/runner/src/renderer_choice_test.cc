#include "src/renderer_choice.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace tilvesen::runner {
namespace {

TEST(RendererChoice, CpuRenderingWithoutAGpuUnlessTheUserChose) {
  using Vars = std::vector<EnvironmentVariable>;
  const Vars both = {{"GSK_RENDERER", "cairo"}, {"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1"}};
  struct Case {
    const char* name;
    DisplayGl gl;
    std::map<std::string, std::string> set;
    Vars expected;
  };
  const std::vector<Case> cases = {
      {"gpu", DisplayGl::kHardware, {}, {}},
      {"gpu, user's renderer", DisplayGl::kHardware, {{"GSK_RENDERER", "vulkan"}}, {}},
      {"software", DisplayGl::kSoftware, {}, both},
      {"no gl", DisplayGl::kNone, {}, both},
      {"user's gtk renderer", DisplayGl::kSoftware, {{"GSK_RENDERER", "ngl"}},
       {{"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1"}}},
      {"user's webkit choice, even empty", DisplayGl::kSoftware, {{"WEBKIT_SKIA_ENABLE_CPU_RENDERING", ""}},
       {{"GSK_RENDERER", "cairo"}}},
      {"both the user's", DisplayGl::kNone,
       {{"GSK_RENDERER", "gl"}, {"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "0"}}, {}},
  };
  for (const auto& c : cases) {
    auto lookup = [&](const char* name) -> const char* {
      auto it = c.set.find(name);
      return it == c.set.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(RendererChoice(c.gl, lookup), c.expected) << c.name;
  }
}

// GDK's GL goes only where neither GTK's renderer nor WebKit's draws with it, and never over the
// user's own setting.
TEST(RendererChoice, GdkGlOffOnlyForCairoAndCpuRendering) {
  using Set = std::map<std::string, std::string>;
  const Set cpu = {{"GSK_RENDERER", "cairo"}, {"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1"}};
  auto with = [&cpu](Set extra) {
    Set all = cpu;
    for (auto& [name, value] : extra) {
      all[name] = value;
    }
    return all;
  };
  struct Case {
    const char* name;
    unsigned minor;
    Set set;
    std::optional<EnvironmentVariable> expected;
  };
  const std::vector<Case> cases = {
      {"cairo and cpu, gtk 4.8", 8, cpu, EnvironmentVariable{"GDK_DEBUG", "gl-disable"}},
      {"cairo and cpu, gtk 4.16", 16, cpu, EnvironmentVariable{"GDK_DISABLE", "gl"}},
      {"gl renderer", 8, with({{"GSK_RENDERER", "ngl"}}), std::nullopt},
      {"webkit draws with gl", 8, with({{"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "0"}}), std::nullopt},
      {"nothing chosen", 8, {}, std::nullopt},
      {"user's debug flags", 8, with({{"GDK_DEBUG", "interactive"}}), std::nullopt},
      {"user's debug flags, newer gtk", 16, with({{"GDK_DEBUG", "interactive"}}),
       EnvironmentVariable{"GDK_DISABLE", "gl"}},
      {"user's disable list", 16, with({{"GDK_DISABLE", "vulkan"}}), std::nullopt},
  };
  for (const auto& c : cases) {
    auto lookup = [&](const char* name) -> const char* {
      auto it = c.set.find(name);
      return it == c.set.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(GdkGlSwitch(c.minor, lookup), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace tilvesen::runner
