/*
 * Checks that a window placement survives saving and loading through a real folder, and that
 * failures come back as an empty or false result.
 */
#include "src/window_placement_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_folder.h"

namespace tilvesen::runner {
namespace {


TEST(WindowPlacementStore, SavesBesideThePreferencesAndLoadsWhatItSaved) {
  TempFolder dir;
  // The test creates neither of these subfolders itself, so Save() has to cope with their absence.
  WindowPlacementStore state(dir.path() / "Tessaro" / "Tilvesen");
  EXPECT_FALSE(state.Load());
  WindowPlacement placement;
  placement.width = 1024;
  placement.height = 700;
  placement.x = 40;
  placement.y = 30;
  placement.maximized = true;
  ASSERT_TRUE(state.Save(placement));
  EXPECT_EQ(state.Load(), placement);
  EXPECT_FALSE(ReadText(dir.path() / "Tessaro" / "Tilvesen" / "window_state.json").empty());
}

TEST(WindowPlacementStore, ABrokenFileIsIgnoredAndAnUnwritableFolderReportsFailure) {
  TempFolder dir;
  WriteText(dir.path() / "window_state.json", "{\"width\": 8");
  WindowPlacementStore state(dir.path());
  EXPECT_FALSE(state.Load());
  WriteText(dir.path() / "file", "x");
  // A regular file stands where the folder should be, so nothing can be created below it, whatever
  // rights the user has.
  WindowPlacementStore blocked(dir.path() / "file");
  EXPECT_FALSE(blocked.Save(WindowPlacement{}));
}

}  // namespace
}  // namespace tilvesen::runner
