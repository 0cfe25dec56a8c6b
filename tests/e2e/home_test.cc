// The home screen and its device services with the real program in the sandbox.
#include <fstream>
#include <sstream>

#include "e2e_test.h"

namespace tilvesen::e2e {
namespace {

namespace fs = std::filesystem;

class HomeTest : public E2eTest {
 protected:
  std::vector<std::string> Lines(const fs::path& file) const {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      lines.push_back(line);
    }
    return lines;
  }
  bool WaitForLines(const fs::path& file, std::size_t count, std::chrono::milliseconds bound) {
    return WaitUntil([&] { return Lines(file).size() >= count; }, bound);
  }
  // The X id of the app's visible top-level window, or empty.
  std::string WindowId() {
    RunResult found = RunInside({"xdotool", "search", "--onlyvisible", "--name", "^Tilvesen$"}, 10s);
    std::istringstream ids(found.out);
    std::string id;
    ids >> id;
    return id;
  }
};

TEST_F(HomeTest, IdleInhibitionHeldWhileShownAndReleasedWhenMinimised) {
  TILVESEN_E2E_REQUIRE_APP();
  const fs::path calls = sandbox().workdir() / "logs" / "session-manager.calls";
  auto manager = StartInside({(sandbox().scripts() / "session-manager").string(), calls.string()}, "session-manager");
  ASSERT_TRUE(manager);
  ASSERT_TRUE(WaitForLines(calls, 1, 15s)) << manager->Output();
  ASSERT_TRUE(StartApp());
  ASSERT_TRUE(WaitForMappedWindow("Tilvesen", 60s)) << app()->Output();
  // GTK's idle flag is 8.
  ASSERT_TRUE(WaitUntil([&] { return !Lines(calls).empty() && Lines(calls).back().starts_with("Inhibit 1 8 "); },
                        30s))
      << ::testing::PrintToString(Lines(calls));

  // An unmapped toplevel is a minimised one to GTK, as when a window manager iconifies it.
  const std::string window = WindowId();
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(RunInside({"xdotool", "windowunmap", window}, 10s).ok());
  EXPECT_TRUE(WaitUntil([&] { return Lines(calls).back() == "Uninhibit 1"; }, 20s))
      << ::testing::PrintToString(Lines(calls));
  ASSERT_TRUE(RunInside({"xdotool", "windowmap", window}, 10s).ok());
  EXPECT_TRUE(WaitUntil([&] { return Lines(calls).back().starts_with("Inhibit 2 8 "); }, 20s))
      << ::testing::PrintToString(Lines(calls));
  // Held once at a time: every request after the first followed a release.
  const std::vector<std::string> seen = Lines(calls);
  EXPECT_EQ(seen.size(), 4u) << ::testing::PrintToString(seen);
  EXPECT_TRUE(app()->Running());
}

}  // namespace
}  // namespace tilvesen::e2e
