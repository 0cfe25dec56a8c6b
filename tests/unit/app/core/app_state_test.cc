/*
 * Checks how the app state takes in theme and language reports from a page, and when it saves and
 * asks for a rebuild. A test stores a preferences file if it needs one, builds the state from it
 * and calls the onPageState() handler. The outcome is read from the state, the file and the
 * rebuild counter. The file has to be stored before makeState(), which loads it.
 */
#include "src/core/tilvesen_app_state.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "support/temp_folder.h"

namespace tilvesen {
namespace {

class AppStateTest : public ::testing::Test {
 protected:
  std::filesystem::path file() const { return _dir.path() / "shared_preferences.json"; }

  void store(const std::string& json) { std::ofstream(file()) << json; }

  std::string stored() const {
    std::ifstream in(file());
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  // Every save replaces the file, so a new inode means a write happened.
  ino_t inode() const {
    // 0 stands for a file that does not exist.
    struct stat info {};
    return ::stat(file().c_str(), &info) == 0 ? info.st_ino : 0;
  }

  // The fixture owns the preferences because the state works on them by reference: tests see
  // changes through _preferences. A state held in the test body is gone before the fixture's
  // members are.
  std::unique_ptr<TilvesenAppState> makeState() {
    _preferences = AppPreferences::loadFrom(_dir.path());
    return std::make_unique<TilvesenAppState>(*_preferences, [this] { ++_rebuilds; });
  }

  TempFolder _dir;
  std::unique_ptr<AppPreferences> _preferences;
  int _rebuilds = 0;
};

TEST_F(AppStateTest, StartsFromThePreferences) {
  store(R"({"theme_mode":"dark","page_lang":"ar"})");
  auto state = makeState();
  EXPECT_EQ(state->themeMode(), ThemePreference::dark);
  EXPECT_EQ(state->lang(), "ar");
  EXPECT_TRUE(state->mounted());
}

TEST_F(AppStateTest, SameThemeAndLanguageChangeAndWriteNothing) {
  store(R"({"theme_mode":"dark","page_lang":"en"})");
  const ino_t before = inode();
  auto state = makeState();
  state->onPageState()(PageState{ThemePreference::dark, "en"});
  // Absent values mean no change, just like equal ones.
  state->onPageState()(PageState{std::nullopt, std::nullopt});
  EXPECT_EQ(inode(), before);
  EXPECT_EQ(_rebuilds, 0);
}

// With nothing stored the theme already is system, so this report changes nothing and must not
// create the file.
TEST_F(AppStateTest, FirstStartWithSystemAndNoLanguageWritesNothing) {
  auto state = makeState();
  state->onPageState()(PageState{ThemePreference::system, std::nullopt});
  EXPECT_FALSE(std::filesystem::exists(file()));
  EXPECT_EQ(_rebuilds, 0);
}

TEST_F(AppStateTest, AbsentThemeWithNewLanguageChangesTheLanguageOnly) {
  store(R"({"theme_mode":"light","page_lang":"tr"})");
  auto state = makeState();
  state->onPageState()(PageState{std::nullopt, "ar"});
  EXPECT_EQ(state->themeMode(), ThemePreference::light);
  EXPECT_EQ(state->lang(), "ar");
  EXPECT_EQ(_preferences->lang, "ar");
  // The exact text is compared, so key order counts: page_lang comes before theme_mode although
  // the file was stored the other way round.
  EXPECT_EQ(stored(), R"({"page_lang":"ar","theme_mode":"light"})");
  EXPECT_EQ(_rebuilds, 1);
}

TEST_F(AppStateTest, NewThemeWithAbsentLanguageChangesTheThemeOnly) {
  store(R"({"theme_mode":"light","page_lang":"tr"})");
  auto state = makeState();
  state->onPageState()(PageState{ThemePreference::dark, std::nullopt});
  EXPECT_EQ(state->themeMode(), ThemePreference::dark);
  EXPECT_EQ(_preferences->themeMode, ThemePreference::dark);
  EXPECT_EQ(state->lang(), "tr");
  EXPECT_EQ(stored(), R"({"page_lang":"tr","theme_mode":"dark"})");
  EXPECT_EQ(_rebuilds, 1);
}

// Two changed values in one report still give a count of 1: the rebuild goes with the report, not
// with the value.
TEST_F(AppStateTest, BothChangedSaveBothAndRebuildOnce) {
  auto state = makeState();
  state->onPageState()(PageState{ThemePreference::light, "en"});
  EXPECT_EQ(stored(), R"({"page_lang":"en","theme_mode":"light"})");
  EXPECT_EQ(_rebuilds, 1);
}

TEST_F(AppStateTest, SystemIsSavedByName) {
  store(R"({"theme_mode":"dark"})");
  auto state = makeState();
  state->onPageState()(PageState{ThemePreference::system, std::nullopt});
  EXPECT_EQ(state->themeMode(), ThemePreference::system);
  // No language was stored or reported, so the key is left out rather than written empty.
  EXPECT_EQ(stored(), R"({"theme_mode":"system"})");
}

TEST_F(AppStateTest, ReportAfterTeardownIsIgnored) {
  auto state = makeState();
  // The handler is taken before the state is destroyed and called after, so it must notice that
  // the state is gone and not touch it.
  auto handler = state->onPageState();
  state.reset();
  handler(PageState{ThemePreference::dark, "ar"});
  EXPECT_FALSE(std::filesystem::exists(file()));
  EXPECT_EQ(_rebuilds, 0);
}

// Here the state still exists, and its theme can be checked to have stayed at the default.
TEST_F(AppStateTest, ReportAfterUnmountIsIgnored) {
  auto state = makeState();
  state->unmount();
  state->onPageState()(PageState{ThemePreference::dark, "ar"});
  EXPECT_EQ(state->themeMode(), ThemePreference::system);
  EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(AppStateTest, FailedSaveKeepsTheNewValueInForce) {
  // A plain file stands where a parent folder would be needed, so the save cannot succeed whatever
  // rights the test runs with. The new values and the rebuild must come through all the same.
  std::ofstream(_dir.path() / "blocked") << "";
  _preferences = AppPreferences::loadFrom(_dir.path() / "blocked" / "Tilvesen");
  TilvesenAppState state(*_preferences, [this] { ++_rebuilds; });
  state.onPageState()(PageState{ThemePreference::dark, "en"});
  EXPECT_EQ(state.themeMode(), ThemePreference::dark);
  EXPECT_EQ(state.lang(), "en");
  EXPECT_EQ(_rebuilds, 1);
}

}  // namespace
}  // namespace tilvesen
