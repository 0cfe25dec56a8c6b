/*
 * Checks which environment variables RendererChoice returns for a display's GL kind when the user
 * may already have set some of them. Each table row holds the GL kind, the variables already
 * present and the exact list expected back.
 */
#include "renderer_choice.h"

#include <gtest/gtest.h>

#include <map>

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
    // Keeps unset apart from set but empty: a missing name gives nullptr, an empty value gives a
    // pointer to "".
    auto lookup = [&](const char* name) -> const char* {
      auto it = c.set.find(name);
      return it == c.set.end() ? nullptr : it->second.c_str();
    };
    // Vectors compare in order, so GSK_RENDERER must come first when both are returned.
    EXPECT_EQ(RendererChoice(c.gl, lookup), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace tilvesen::runner
