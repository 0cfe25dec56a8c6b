/*
 * Tests the preferences file, which holds theme, language and web cache version as JSON, against
 * real temporary folders. Loading falls back to defaults for missing or bad content, and saving
 * keeps foreign keys and leaves a corrupt file alone. The public fields show what was loaded,
 * while the web cache version is read through a method that also sees a value just saved. Two
 * tests fork a child process, to kill it while it writes or to make its write fail, and the parent
 * then inspects the file. The last part covers how folder names are cleaned and joined.
 */
#include "src/core/app_preferences.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "support/temp_folder.h"

namespace tilvesen {
namespace {

// Binary mode keeps the bytes as they are for exact comparison. A missing file reads as an empty
// text.
std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeText(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  // The temporary stream is closed at the end of this statement, so the content is complete before
  // a test loads it.
  std::ofstream(path, std::ios::binary) << text;
}

class PreferencesTest : public ::testing::Test {
 protected:
  // Lies two levels below the temporary folder, so a test starts with neither level present.
  std::filesystem::path file() const { return _dir.path() / "Tessaro" / "Tilvesen" / "shared_preferences.json"; }
  std::filesystem::path folder() const { return file().parent_path(); }
  TempFolder _dir;
};

TEST_F(PreferencesTest, FirstStartGivesDefaultsAndCreatesTheFolder) {
  auto prefs = AppPreferences::loadFrom(folder());
  EXPECT_EQ(prefs->themeMode, ThemePreference::system);
  EXPECT_FALSE(prefs->lang.has_value());
  EXPECT_FALSE(prefs->webCacheVersion().has_value());
  EXPECT_TRUE(std::filesystem::is_directory(folder()));
  // Loading prepares the folder but writes no file; that happens on the first save.
  EXPECT_FALSE(std::filesystem::exists(file()));
}

struct LoadCase {
  const char* name;
  const char* content;
  ThemePreference theme;
  std::optional<std::string> lang;
  std::optional<std::string> cacheVersion;
};

// GoogleTest finds this by overload and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class PreferencesLoadTest : public PreferencesTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(PreferencesLoadTest, Loads) {
  writeText(file(), GetParam().content);
  auto prefs = AppPreferences::loadFrom(folder());
  EXPECT_EQ(prefs->themeMode, GetParam().theme);
  EXPECT_EQ(prefs->lang, GetParam().lang);
  // The web cache version is read apart from the other two. In the ThemeNotText case the theme and
  // the valid language both fall back, yet "1+1" is still returned.
  EXPECT_EQ(prefs->webCacheVersion(), GetParam().cacheVersion);
}

// Theme names must match exactly, so "Dark" counts as system. The language is handed on as stored,
// even "de", which the app does not offer; choosing a supported one is not done at this stage.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreferencesLoadTest,
    ::testing::Values(
        LoadCase{"AllThree", R"({"theme_mode":"dark","page_lang":"ar","web_cache_version":"6.3.0+63000"})",
                 ThemePreference::dark, "ar", "6.3.0+63000"},
        LoadCase{"Light", R"({"theme_mode":"light"})", ThemePreference::light, std::nullopt, std::nullopt},
        LoadCase{"SystemByName", R"({"theme_mode":"system"})", ThemePreference::system, std::nullopt,
                 std::nullopt},
        LoadCase{"CapitalDarkIsSystem", R"({"theme_mode":"Dark","page_lang":"en"})", ThemePreference::system,
                 "en", std::nullopt},
        LoadCase{"GermanUnchanged", R"({"page_lang":"de"})", ThemePreference::system, "de", std::nullopt},
        LoadCase{"EmptyFile", "", ThemePreference::system, std::nullopt, std::nullopt},
        LoadCase{"NotAnObject", R"(["dark"])", ThemePreference::system, std::nullopt, std::nullopt},
        LoadCase{"PrefixedKeysAreOtherKeys", R"({"app.theme_mode":"dark"})", ThemePreference::system,
                 std::nullopt, std::nullopt},
        // A value that is not text fails the read, and load falls back whole.
        LoadCase{"ThemeNotText", R"({"theme_mode":1,"page_lang":"en","web_cache_version":"1+1"})",
                 ThemePreference::system, std::nullopt, "1+1"},
        LoadCase{"LangNotText", R"({"theme_mode":"dark","page_lang":null})", ThemePreference::system,
                 std::nullopt, std::nullopt},
        LoadCase{"CorruptFile", R"({"theme_mode":"dark",)", ThemePreference::system, std::nullopt,
                 std::nullopt}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(PreferencesTest, SavesKeepEveryKeyAndTheExactLayout) {
  auto prefs = AppPreferences::loadFrom(folder());
  prefs->saveTheme(ThemePreference::dark);
  prefs->saveLang("en");
  prefs->saveWebCacheVersion("1.2.0+7");
  // Keys come out in alphabetical order and without spaces, although the theme was saved first.
  EXPECT_EQ(readText(file()), R"({"page_lang":"en","theme_mode":"dark","web_cache_version":"1.2.0+7"})");

  auto again = AppPreferences::loadFrom(folder());
  EXPECT_EQ(again->themeMode, ThemePreference::dark);
  EXPECT_EQ(again->lang, "en");
  EXPECT_EQ(again->webCacheVersion(), "1.2.0+7");
}

// A save goes to the file only. The fields keep the loaded values until the preferences are loaded
// again.
TEST_F(PreferencesTest, SavesDoNotChangeTheFields) {
  auto prefs = AppPreferences::loadFrom(folder());
  prefs->saveTheme(ThemePreference::light);
  prefs->saveLang("tr");
  EXPECT_EQ(prefs->themeMode, ThemePreference::system);
  EXPECT_FALSE(prefs->lang.has_value());
}

// A save must merge its key into the stored object; writing only the known keys would drop
// "other".
TEST_F(PreferencesTest, SaveKeepsKeysOfOthers) {
  writeText(file(), R"({"other":[1,2],"theme_mode":"light"})");
  auto prefs = AppPreferences::loadFrom(folder());
  prefs->saveTheme(ThemePreference::system);
  auto stored = nlohmann::json::parse(readText(file()));
  EXPECT_EQ(stored["theme_mode"], "system");
  EXPECT_EQ(stored["other"], nlohmann::json::array({1, 2}));
}

TEST_F(PreferencesTest, CorruptFileIsNeverOverwritten) {
  const std::string corrupt = "{\"theme_mode\": \"dark\"";
  writeText(file(), corrupt);
  auto prefs = AppPreferences::loadFrom(folder());
  EXPECT_EQ(prefs->themeMode, ThemePreference::system);
  prefs->saveTheme(ThemePreference::dark);
  prefs->saveLang("ar");
  prefs->saveWebCacheVersion("6.3.0+63000");
  // With a corrupt file the version is not even kept in memory, unlike in the unwritable folder
  // test below.
  EXPECT_FALSE(prefs->webCacheVersion().has_value());
  EXPECT_EQ(readText(file()), corrupt);
  // The corrupt file must be the only entry, so no temporary or backup copy may appear beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder()), {}), 1);
}

TEST_F(PreferencesTest, UnwritableFolderIsSwallowedAndKeptInMemory) {
  // A regular file where the folder should be: nothing can be created below it.
  writeText(_dir.path() / "blocked", "");
  auto prefs = AppPreferences::loadFrom(_dir.path() / "blocked" / "Tilvesen");
  EXPECT_EQ(prefs->themeMode, ThemePreference::system);
  prefs->saveTheme(ThemePreference::dark);
  prefs->saveWebCacheVersion("6.3.0+63000");
  // The disk refused the value, but this object still reports it for the rest of its life.
  EXPECT_EQ(prefs->webCacheVersion(), "6.3.0+63000");
}

TEST_F(PreferencesTest, MissingFolderIsCreatedOnSave) {
  auto prefs = AppPreferences::loadFrom(folder());
  // Removes both folder levels after loading, so the save has to create the whole path again.
  std::filesystem::remove_all(_dir.path() / "Tessaro");
  prefs->saveLang("ar");
  EXPECT_EQ(readText(file()), R"({"page_lang":"ar"})");
}

TEST_F(PreferencesTest, NoTemporaryFileIsLeftBehind) {
  auto prefs = AppPreferences::loadFrom(folder());
  for (int i = 0; i < 20; ++i) {
    prefs->saveLang(i % 2 ? "tr" : "en");
  }
  // Counts the folder's entries after 20 saves: only the preferences file itself may be there.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder()), {}), 1);
}

// A writer killed at any moment leaves a file that parses and holds, for
// each key, a value that was written before or during the run.
TEST_F(PreferencesTest, KilledWriterNeverLeavesATornFile) {
  {
    auto prefs = AppPreferences::loadFrom(folder());
    prefs->saveTheme(ThemePreference::light);
    prefs->saveLang("tr");
    // Makes the file large enough for a write to be interrupted, and sets the lower limit for the
    // size check below.
    prefs->saveWebCacheVersion(std::string(4096, 'x'));
  }
  // These sets hold each value that the setup or the child writes, so anything else in the file is
  // damage.
  const std::set<std::string> themes = {"light", "dark"};
  const std::set<std::string> langs = {"tr", "en", "ar"};
  for (int round = 0; round < 12; ++round) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      auto prefs = AppPreferences::loadFrom(folder());
      // Never ends by itself. The child stays here until it is killed and so cannot run on into
      // the checks meant for the parent.
      for (int i = 0;; ++i) {
        prefs->saveTheme(i % 2 ? ThemePreference::light : ThemePreference::dark);
        prefs->saveLang(i % 3 == 0 ? "en" : i % 3 == 1 ? "ar" : "tr");
        // One repeated letter, between 4096 and 10096 characters long. Changing both length and
        // letter makes a mixture of two writes visible.
        prefs->saveWebCacheVersion(std::string(4096 + (i % 7) * 1000, static_cast<char>('a' + i % 26)));
      }
    }
    // The delay grows from 5 to 82 milliseconds over the 12 rounds, so the kill hits the child at
    // different points of its work.
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + round * 7));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    // Waits until the child is gone, so that nothing writes while the file is checked and the next
    // round starts with one writer.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    // With exceptions turned off, a parse error gives a discarded value, which the is_object check
    // then rejects.
    auto stored = nlohmann::json::parse(readText(file()), nullptr, false);
    ASSERT_TRUE(stored.is_object()) << "round " << round;
    EXPECT_TRUE(themes.contains(stored.value("theme_mode", ""))) << "round " << round;
    EXPECT_TRUE(langs.contains(stored.value("page_lang", ""))) << "round " << round;
    const std::string version = stored.value("web_cache_version", "");
    ASSERT_GE(version.size(), 4096u);
    // Each version consists of a single letter, so a second letter would mean that parts of two
    // writes were joined.
    EXPECT_EQ(version.find_first_not_of(version[0]), std::string::npos);

    auto prefs = AppPreferences::loadFrom(folder());
    // Neither the setup nor the child stores system, so seeing it would mean that loading fell
    // back to defaults.
    EXPECT_NE(prefs->themeMode, ThemePreference::system);
    EXPECT_TRUE(prefs->lang.has_value());
  }
}

// A write that cannot complete (here: a file-size limit, as on a full disk)
// leaves the previous file whole.
TEST_F(PreferencesTest, FailedWriteLeavesThePreviousFile) {
  {
    auto prefs = AppPreferences::loadFrom(folder());
    prefs->saveTheme(ThemePreference::dark);
  }
  const std::string before = readText(file());
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // Everything in this branch affects the child alone. By default SIGXFSZ would end the process;
  // ignored, the oversized write returns an error that the code under test must handle. The child
  // leaves through _exit, which skips destructors and the rest of the test, and its exit code
  // carries the result to the parent.
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // The limit is in bytes. The file from the setup takes 21, while the new content needs more
    // than 1000 and cannot fit.
    struct rlimit limit = {64, 64};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    auto prefs = AppPreferences::loadFrom(folder());
    prefs->saveWebCacheVersion(std::string(1000, 'v'));
    // The value stays in memory although the disk refused it.
    ::_exit(prefs->webCacheVersion() == std::string(1000, 'v') ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(readText(file()), before);
  // The failed attempt must also clean up after itself, leaving no partial file in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder()), {}), 1);
}

struct NameCase {
  const char* input;
  // Empty when nothing usable is left of the name.
  std::optional<std::string> cleaned;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << '"' << c.input << '"'; }

class CleanFolderNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(CleanFolderNameTest, Cleans) {
  EXPECT_EQ(cleanFolderName(GetParam().input), GetParam().cleaned);
}

// Each forbidden character becomes one underscore. White space is trimmed at the end only, so "
// lead" keeps its space. The trimming is not repeated: "Name. ." loses its last dot and keeps the
// space before it.
INSTANTIATE_TEST_SUITE_P(Cases, CleanFolderNameTest,
                         ::testing::Values(NameCase{"Tessaro", "Tessaro"}, NameCase{"a<b>c:d\"e", "a_b_c_d_e"},
                                           NameCase{"f/g\\h|i?j*k", "f_g_h_i_j_k"},
                                           NameCase{"Name  \t", "Name"}, NameCase{"Name...", "Name"},
                                           // Spaces are trimmed before the dots go.
                                           NameCase{"Name. .", "Name. "}, NameCase{"Name. ", "Name"},
                                           NameCase{"   ", std::nullopt}, NameCase{"...", std::nullopt},
                                           NameCase{"", std::nullopt}, NameCase{"..", std::nullopt},
                                           NameCase{" lead", " lead"}));

TEST(CleanFolderName, CutsTo255Characters) {
  EXPECT_EQ(cleanFolderName(std::string(300, 'a')), std::string(255, 'a'));
  // Two-byte characters are counted as characters and never split.
  std::string turkish;
  for (int i = 0; i < 300; ++i) {
    turkish += "ş";
  }
  auto cleaned = cleanFolderName(turkish);
  ASSERT_TRUE(cleaned.has_value());
  // The letter takes two bytes in UTF-8, so 255 characters are 510 bytes. A cut after 255 bytes
  // would split the 128th letter.
  EXPECT_EQ(cleaned->size(), 510u);
}

// An empty or unusable company drops its folder level, while an unusable product is replaced by
// the last argument. Names are cleaned before they are joined, so the slash in "Tes/saro" becomes
// an underscore and adds no level.
TEST(SupportFolder, ComposesCompanyAndProduct) {
  EXPECT_EQ(supportFolder("/d", "Tessaro", "Tilvesen", "tilvesen"), "/d/Tessaro/Tilvesen");
  EXPECT_EQ(supportFolder("/d", "", "Tilvesen", "tilvesen"), "/d/Tilvesen");
  EXPECT_EQ(supportFolder("/d", "...", "Tilvesen", "tilvesen"), "/d/Tilvesen");
  EXPECT_EQ(supportFolder("/d", "Tessaro", "...", "tilvesen"), "/d/Tessaro/tilvesen");
  EXPECT_EQ(supportFolder("/d", "", "", "tilvesen"), "/d/tilvesen");
  EXPECT_EQ(supportFolder("/d", "Tes/saro", "Til:vesen.", "x"), "/d/Tes_saro/Til_vesen");
}

TEST(AppPreferencesLoad, UsesTheUserDataFolder) {
  TempFolder dir;
  // Must come before load, which takes its base folder from this variable. The setting applies to
  // the whole process and stays in place after the test.
  ASSERT_EQ(::setenv("XDG_DATA_HOME", dir.path().c_str(), 1), 0);
  auto prefs = AppPreferences::load();
  prefs->saveLang("en");
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "Tessaro" / "Tilvesen" / "shared_preferences.json"));
}

}  // namespace
}  // namespace tilvesen
