// Downloads in the real program: what the service offers as an attachment, or in a type the
// browser cannot show, lands in the desktop's downloads folder under a safe name of its own,
// whatever name it came with, and the user is told in the app's language.
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <fstream>
#include <set>
#include <sstream>

#include "e2e/harness/e2e_test.h"
#include "l10n/app_localizations.h"

namespace tilvesen::e2e {
namespace {

namespace fs = std::filesystem;

class DownloadTest : public E2eTest {
 protected:
  fs::path Home() { return sandbox().Value("HOME"); }

  // The desktop's downloads folder, as the user's folders file names it.
  void SetDownloadsFolder(const std::string& relativeToHome) {
    const fs::path config = fs::path(sandbox().Value("XDG_CONFIG_HOME")) / "user-dirs.dirs";
    fs::create_directories(config.parent_path());
    std::ofstream(config) << "XDG_DOWNLOAD_DIR=\"$HOME/" << relativeToHome << "\"\n";
  }

  // Every name in `folder`, once none is still being written.
  std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  // What the desktop's screen reader is told, from a listener on the accessibility bus started
  // before the app, as a screen reader is.
  bool Listen() {
    listener_ = StartInside(
        {"/usr/bin/python3", (sandbox().scripts() / "atspi.py").string(), "announcements", "--timeout", "120"},
        "announcements");
    return listener_ && WaitUntil([&] { return listener_->Output().starts_with("ready"); }, 20s);
  }

  bool Announced(const std::string& text, std::chrono::milliseconds bound) {
    return WaitUntil(
        [&] {
          std::istringstream lines(listener_->Output());
          for (std::string line; std::getline(lines, line);) {
            if (line == text) {
              return true;
            }
          }
          return false;
        },
        bound);
  }

  // Everything told so far, for failure messages.
  std::string AnnouncedSoFar() const { return listener_->Output(); }

  std::unique_ptr<InsideProcess> listener_;

  static std::string Content(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  // The notice as the app words it: each value set apart from the sentence's direction.
  static std::string Notice(std::string_view text, const std::string& name, const std::string& folder) {
    std::string out(text);
    for (const auto& [placeholder, value] :
         {std::pair<std::string, std::string>{"{name}", name}, {"{folder}", folder}}) {
      if (const auto at = out.find(placeholder); at != std::string::npos) {
        out.replace(at, placeholder.size(), "\u2068" + value + "\u2069");
      }
    }
    return out;
  }
};

TEST_F(DownloadTest, AttachmentsAndUnshownTypesLandSafelyInTheDownloadsFolderWithANotice) {
  TILVESEN_E2E_REQUIRE_APP();
  const std::string folderName = "\u0130ndirilenler";
  SetDownloadsFolder(folderName);
  const fs::path folder = Home() / folderName;
  // The page opens on the downloads page, which starts each of its downloads in turn.
  ASSERT_TRUE(SetScenario(
      {{"faults", {{{"path", "/"}, {"kind", "redirect"}, {"location", "/indirmeler?hepsi=1"}, {"times", 1}}}}}));
  ASSERT_TRUE(Listen());
  ASSERT_TRUE(StartApp({}, {"LANG=tr_TR.UTF-8"}));
  ASSERT_TRUE(WaitForReport(
      [](const auto& r) { return r.value("kind", "") == "download" && r.value("id", "") == "download-blob"; }, 120s))
      << app()->Output();

  const std::string longName = std::string(196, 'u') + ".txt";
  const std::set<std::string> expected{"ders-notlari.txt", "kayit",        "x",
                                       "passwd",           "bashrc",       longName,
                                       "sat__ir_.txt",     "download.csv", "download (1).csv"};
  EXPECT_TRUE(WaitUntil([&] { return Names(folder) == expected; }, 30s)) << ::testing::PrintToString(Names(folder));
  for (const std::string& name : Names(folder)) {
    struct stat info {};
    ASSERT_EQ(::lstat((folder / name).c_str(), &info), 0) << name;
    EXPECT_TRUE(S_ISREG(info.st_mode)) << name;
    EXPECT_EQ(info.st_mode & 0111, 0u) << name;
  }
  EXPECT_EQ(Content(folder / "ders-notlari.txt"), "Tilvesen ders notlar\u0131\n");
  EXPECT_EQ(Content(folder / "kayit"), std::string("TVSN\0\1kayit", 10));
  EXPECT_EQ(Content(folder / "download.csv"), "ad,not\nAy\u015fe,90\n");
  EXPECT_EQ(Content(folder / "download (1).csv"), "ders,not\nTarih,85\n");
  // Nothing outside the folder: not beside it, not in the home, not over a file of the system.
  EXPECT_EQ(Names(Home() / folderName / ".."), Names(Home()));
  for (const char* stray : {"x", "passwd", ".bashrc", "bashrc"}) {
    EXPECT_FALSE(fs::exists(Home() / stray)) << stray;
  }
  EXPECT_THAT(RunInside({"cat", "/etc/passwd"}).out, ::testing::Not(::testing::HasSubstr("ders notlar")));

  const AppLocalizations& tr = lookupAppLocalizations("tr");
  EXPECT_TRUE(Announced(Notice(tr.downloadSavedNotice(), "download (1).csv", folderName), 30s)) << AnnouncedSoFar();
  Screenshot("download-notice-tr");
  EXPECT_TRUE(Announced(Notice(tr.downloadSavedNotice(), "ders-notlari.txt", folderName), 1s));
  EXPECT_TRUE(app()->Running());
}

// Where no file can be made, the download fails and says so.
TEST_F(DownloadTest, ADownloadThatCannotBeSavedIsToldAsFailed) {
  TILVESEN_E2E_REQUIRE_APP();
  SetDownloadsFolder("Downloads");
  std::ofstream(Home() / "Downloads") << "not a folder\n";
  ASSERT_TRUE(SetScenario(
      {{"faults", {{{"path", "/"}, {"kind", "redirect"}, {"location", "/indirmeler?hepsi=1&dil=ar"}, {"times", 1}}}}}));
  ASSERT_TRUE(Listen());
  ASSERT_TRUE(StartApp({}, {"LANG=ar_EG.UTF-8"}));
  ASSERT_TRUE(WaitForRequest("/dosya/ek", 120s)) << app()->Output();
  const AppLocalizations& ar = lookupAppLocalizations("ar");
  EXPECT_TRUE(Announced(Notice(ar.downloadFailedNotice(), "ders-notlari.txt", ""), 30s)) << AnnouncedSoFar();
  Screenshot("download-failed-ar");
  EXPECT_EQ(Content(Home() / "Downloads"), "not a folder\n");
  EXPECT_TRUE(app()->Running());
}

}  // namespace
}  // namespace tilvesen::e2e
