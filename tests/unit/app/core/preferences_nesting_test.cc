#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "src/core/app_preferences.h"
#include "support/temp_folder.h"

namespace tilvesen {
namespace {

std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The theme beside a member nested `depth` levels deep, counting the outer object.
std::string fileNestedTo(int depth) {
  return R"({"theme_mode":"dark","x":)" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
}

struct NestingCase {
  int depth;
  bool readable;
};

class PreferencesNestingTest : public ::testing::TestWithParam<NestingCase> {};

// Saving a deeply nested file used to overflow the stack; such a file is now treated as unreadable
// (defaults, and left as it is), while the usual depths load and save as before.
TEST_P(PreferencesNestingTest, DeepFilesAreUnreadableNotFatal) {
  TempFolder dir;
  const auto file = dir.path() / "shared_preferences.json";
  const std::string content = fileNestedTo(GetParam().depth);
  std::ofstream(file, std::ios::binary) << content;

  auto prefs = AppPreferences::loadFrom(dir.path());
  EXPECT_EQ(prefs->themeMode, GetParam().readable ? ThemePreference::dark : ThemePreference::system);
  prefs->saveLang("ar");
  if (GetParam().readable) {
    EXPECT_EQ(AppPreferences::loadFrom(dir.path())->lang, "ar");
  } else {
    EXPECT_EQ(readText(file), content);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, PreferencesNestingTest,
                         ::testing::Values(NestingCase{2, true}, NestingCase{64, true}, NestingCase{65, false},
                                           NestingCase{200000, false}));

}  // namespace
}  // namespace tilvesen
