#include "engine/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <system_error>

#include "support/temp_folder.h"

namespace tilvesen::engine {
namespace {

namespace fs = std::filesystem;

TEST(ReplaceFileAtomically, CreatesTheFolderAndReplacesOnlyTheOwnersFile) {
  TempFolder dir;
  fs::path folder = dir.path() / "a" / "b";
  ReplaceFileAtomically(folder, "state.json", "first");
  ReplaceFileAtomically(folder, "state.json", "second, longer");
  EXPECT_EQ(ReadText(folder / "state.json"), "second, longer");
  struct stat info {};
  ASSERT_EQ(::stat((folder / "state.json").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // Nothing of the temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST(ReplaceFileAtomically, AFailedWriteThrowsAndLeavesTheOldFile) {
  TempFolder dir;
  WriteText(dir.path() / "old.json", "kept");
  // A folder where the file should go: the rename fails after the temporary file was written.
  fs::create_directory(dir.path() / "busy.json");
  WriteText(dir.path() / "busy.json" / "inside", "x");
  EXPECT_THROW(ReplaceFileAtomically(dir.path(), "busy.json", "new"), std::system_error);
  // A file where the folder should go.
  EXPECT_THROW(ReplaceFileAtomically(dir.path() / "old.json", "x", "new"), std::system_error);
  EXPECT_EQ(ReadText(dir.path() / "old.json"), "kept");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

}  // namespace
}  // namespace tilvesen::engine
