// The real program in the sandbox.
#include "e2e/harness/e2e_test.h"

namespace tilvesen::e2e {
namespace {

namespace fs = std::filesystem;

using AppTest = E2eTest;

TEST_F(AppTest, StartsAndShowsItsWindowOnTheAccessibilityBus) {
  TILVESEN_E2E_REQUIRE_APP();
  ASSERT_TRUE(StartApp());
  EXPECT_TRUE(WaitForAccessibleWindow("Tilvesen", 60s)) << AccessibleTree() << app()->Output();
  EXPECT_TRUE(WaitForMappedWindow("Tilvesen", 30s));
  std::optional<fs::path> shot = Screenshot("window");
  // Fatal, unlike the checks above, because the next line dereferences the optional.
  ASSERT_TRUE(shot);
  // Counts bytes on disk; what the picture shows is not compared.
  EXPECT_GT(fs::file_size(*shot), 1000u);
  // Asked last, so a program that showed its window and then exited still fails.
  EXPECT_TRUE(app()->Running()) << "tilvesen ended early";
}

}  // namespace
}  // namespace tilvesen::e2e
