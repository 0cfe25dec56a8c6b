#include "src/renderer_choice.h"

#include <gtest/gtest.h>

#include <map>

namespace tilvesen::runner {
namespace {

using Set = std::map<std::string, std::string>;

auto LookupIn(const Set& set) {
  return [&set](const char* name) -> const char* {
    auto it = set.find(name);
    return it == set.end() ? nullptr : it->second.c_str();
  };
}

TEST(RendererChoice, CpuRenderingWithoutAGpuUnlessTheUserChose) {
  using Vars = std::vector<EnvironmentVariable>;
  const Vars cpu = {{"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1"}};
  struct Case {
    const char* name;
    DisplayGl gl;
    Set set;
    Vars expected;
  };
  const std::vector<Case> cases = {
      {"gpu", DisplayGl::kHardware, {}, {}},
      {"gpu, user's choice", DisplayGl::kHardware, {{"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "0"}}, {}},
      {"software", DisplayGl::kSoftware, {}, cpu},
      {"no gl", DisplayGl::kNone, {}, cpu},
      {"user's webkit choice, even empty", DisplayGl::kSoftware, {{"WEBKIT_SKIA_ENABLE_CPU_RENDERING", ""}}, {}},
      {"user's webkit choice, no gl", DisplayGl::kNone, {{"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "0"}}, {}},
      // GTK 3 has no renderer to choose: a GTK 4 variable changes nothing.
      {"user's gtk 4 renderer", DisplayGl::kSoftware, {{"GSK_RENDERER", "ngl"}}, cpu},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RendererChoice(c.gl, LookupIn(c.set)), c.expected) << c.name;
  }
}

// GTK 3 draws with Cairo whatever the display offers: nothing of GDK's or GSK's is ever chosen.
TEST(RendererChoice, LeavesGtkAlone) {
  const Set none;
  const Set gtkVariables = {{"GDK_DEBUG", "interactive"}, {"GDK_GL", "always"}, {"GSK_RENDERER", "cairo"}};
  for (DisplayGl gl : {DisplayGl::kHardware, DisplayGl::kSoftware, DisplayGl::kNone}) {
    for (const Set* set : {&none, &gtkVariables}) {
      for (const auto& [name, value] : RendererChoice(gl, LookupIn(*set))) {
        EXPECT_EQ(name, "WEBKIT_SKIA_ENABLE_CPU_RENDERING") << value;
      }
    }
  }
}

}  // namespace
}  // namespace tilvesen::runner
