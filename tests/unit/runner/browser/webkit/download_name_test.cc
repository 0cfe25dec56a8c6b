/*
 * Checks how a download gets its name and its place on disk. A suggested name is reduced to one
 * plain file name, and the MIME type supplies a name where nothing usable is left or where the
 * suggestion only repeats a data or blob address. If that name is taken in the folder, a number
 * goes before the extension. Reserving creates the file itself, so a later request for the same
 * name finds it taken.
 */
#include "browser/webkit/download_name.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "browser/webkit/download_folder.h"
#include "support/temp_folder.h"

namespace tilvesen::browser {
namespace {

struct NameCase {
  std::string suggested;
  std::string mime_type;
  std::string expected;
};

TEST(DownloadNameTest, HostileAndOddNamesBecomePlainVisibleNames) {
  // Only the last path part counts, with either kind of slash, and dots at both ends go:
  // "..\\..\\boot.ini" becomes "boot.ini". "." has nothing left, so text/plain gives
  // "download.txt". Some literals are split because a hex escape takes in all hex digits after it:
  // "\x85char" would swallow the c.
  const NameCase cases[] = {
      {"report.pdf", "", "report.pdf"},
      {"../x", "", "x"},
      {"/etc/passwd", "", "passwd"},
      {"..\\..\\boot.ini", "", "boot.ini"},
      {"a/b\\c", "", "c"},
      {"dir/", "", "dir"},
      {".bashrc", "", "bashrc"},
      {"...hidden.txt", "", "hidden.txt"},
      {"bad\nname\t\x01\x7f.txt", "", "badname.txt"},
      {"c1\xc2\x85"
       "char.txt",
       "", "c1char.txt"},
      {"invoice\xe2\x80\xae"
       "fdp.exe",
       "", "invoicefdp.exe"},                          // U+202E
      {"\xe2\x81\xa6x\xe2\x81\xa9.txt", "", "x.txt"},  // isolates
      {"bad\xff\xfe"
       "bytes.txt",
       "", "badbytes.txt"},
      {"  spaced name.txt  ", "", "spaced name.txt"},
      {"trailing.", "", "trailing"},
      {"ملف.pdf", "", "ملف.pdf"},
      {"", "", "download"},
      {"", "application/pdf", "download.pdf"},
      {"", "image/PNG; charset=binary", "download.png"},
      {"", "application/x-unknown", "download"},
      {".", "text/plain", "download.txt"},
      {"..", "", "download"},
      {"....", "", "download"},
      {"/", "", "download"},
      {"\xe2\x80\xae", "", "download"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SafeDownloadName(c.suggested, c.mime_type), c.expected) << c.suggested;
  }
}

TEST(DownloadNameTest, LongNamesAreCutOnACharacterKeepingTheExtension) {
  std::string stem;
  for (int i = 0; i < 150; ++i) {
    stem += "ğ";  // two bytes each
  }
  // The stem alone is 150 times 2, or 300 bytes. Of ".tar.gz" only the last extension has to
  // survive the cut.
  const std::string name = SafeDownloadName(stem + "x.tar.gz", "");
  EXPECT_LE(name.size(), kMaxDownloadNameBytes);
  EXPECT_EQ(name.substr(name.size() - 3), ".gz");
  // A cut between the two bytes of a letter would leave invalid UTF-8.
  EXPECT_TRUE(g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr));
  // Four bytes are two letters, so the start of the name is untouched.
  EXPECT_EQ(name.substr(0, 4), "ğğ");

  const std::string no_extension = SafeDownloadName(std::string(300, 'a'), "");
  EXPECT_EQ(no_extension, std::string(kMaxDownloadNameBytes, 'a'));
}

TEST(DownloadNameTest, InlineAndBlobDataNamedByTheAddressTakeTheTypesName) {
  // "4f1c-aa" is just the end of its blob address and gives way to the type's name, while
  // "chart.png" is a real suggestion and stays. An https address may name the file itself.
  const struct {
    const char* uri;
    const char* suggested;
    const char* mime_type;
    const char* expected;
  } cases[] = {
      {"data:application/pdf;base64,JVBERi0=", "pdf;base64,JVBERi0=.pdf", "application/pdf", "download.pdf"},
      {"data:text/plain,hello", "", "text/plain", "download.txt"},
      {"data:text/plain,hello", "notes.txt", "text/plain", "notes.txt"},
      {"blob:https://example.com/4f1c-aa", "4f1c-aa", "image/png", "download.png"},
      {"blob:https://example.com/4f1c-aa", "chart.png", "image/png", "chart.png"},
      {"blob:https://example.com/4f1c-aa", "../.chart.png", "image/png", "chart.png"},
      {"https://example.com/files/a.pdf", "a.pdf", "application/pdf", "a.pdf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DownloadNameFor(c.uri, c.suggested, c.mime_type), c.expected) << c.uri;
  }
}

TEST(DownloadNameTest, AlternativesAreNumberedBeforeTheExtension) {
  EXPECT_EQ(NumberedDownloadName("report.pdf", 1), "report (1).pdf");
  // Only the part after the last dot counts as the extension, so ".tar" stays in front of the
  // number.
  EXPECT_EQ(NumberedDownloadName("archive.tar.gz", 2), "archive.tar (2).gz");
  EXPECT_EQ(NumberedDownloadName("README", 3), "README (3)");
}

TEST(DownloadFolderTest, ReservesANewFileWithoutReplacingOrFollowing) {
  TempFolder dir;
  const std::string folder = (dir.path() / "Downloads").string();
  // Downloads does not exist yet; the first call has to create it along with the file.
  const auto first = ReserveDownloadFile(folder, "a.txt");
  const auto second = ReserveDownloadFile(folder, "a.txt");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, folder + "/a.txt");
  EXPECT_EQ(*second, folder + "/a (1).txt");

  // The link points to nothing. Opening it to create a file would make "elsewhere", so the link
  // must count as a taken name.
  std::filesystem::create_symlink(dir.path() / "elsewhere", folder + "/b.txt");
  const auto beside_link = ReserveDownloadFile(folder, "b.txt");
  ASSERT_TRUE(beside_link);
  EXPECT_EQ(*beside_link, folder + "/b (1).txt");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "elsewhere"));

  struct stat info {};
  ASSERT_EQ(::stat(first->c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  // 0111 covers the execute bits of owner, group and others.
  EXPECT_EQ(info.st_mode & 0111, 0u);

  // A taken companion takes the name with it, and is left as it was.
  std::ofstream(folder + "/c.txt.part") << "keep";
  const auto with_companion = ReserveDownloadFile(folder, "c.txt", ".part");
  ASSERT_TRUE(with_companion);
  EXPECT_EQ(*with_companion, folder + "/c (1).txt");
  // The companion's name is only checked and not created.
  EXPECT_FALSE(std::filesystem::exists(folder + "/c (1).txt.part"));
  // The refused name must not leave an empty file behind.
  EXPECT_FALSE(std::filesystem::exists(folder + "/c.txt"));
  std::ifstream kept(folder + "/c.txt.part");
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "keep");
}

}  // namespace
}  // namespace tilvesen::browser
