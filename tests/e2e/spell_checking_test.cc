// Spell checking with the real program: the page's text fields are checked in the app's language,
// and when the page changes that language the checker follows. A user on the keyboard selects
// a misspelt word and opens the context menu (Shift+F10); its guesses are read from the
// accessibility tree, as a screen reader's user hears them.
#include "e2e/harness/e2e_test.h"

namespace tilvesen::e2e {
namespace {

class SpellCheckingTest : public E2eTest {
 protected:
  bool Press(const std::vector<std::string>& keys) {
    std::vector<std::string> argv{"xdotool",     "search", "--onlyvisible", "--name",  "^Tilvesen$",
                                  "windowfocus", "--sync", "key",           "--delay", "80"};
    argv.insert(argv.end(), keys.begin(), keys.end());
    RunResult result = RunInside(argv, 30s);
    EXPECT_TRUE(result.ok()) << result.err << result.out;
    return result.ok();
  }

  bool LanguageSaved(const std::string& language) {
    return WaitUntil(
        [&] {
          auto prefs = ReadPreferences();
          return prefs && prefs->value("page_lang", "") == language;
        },
        20s);
  }

  // The app started on the page of text fields (the home page sends it there once), in Turkish.
  bool StartOnTheWritingPage() {
    if (!SetScenario({{"faults", {{{"path", "/"}, {"kind", "redirect"}, {"location", "/yazi"}, {"times", 1}}}}}) ||
        !StartApp()) {
      return false;
    }
    const bool loaded =
        WaitForReport([](const auto& r) { return r.value("kind", "") == "load" && r.value("page", "") == "/yazi"; },
                      60s)
            .has_value();
    EXPECT_TRUE(loaded) << app()->Output();
    return loaded && LanguageSaved("tr");
  }

  // The field that has the focus: its word selected, the context menu opened; true when the menu
  // offers `guess` (with "Ignore" and "Learn"). The menu is closed again.
  bool Offers(const std::string& guess, const std::string& shot) {
    if (!Press({"ctrl+a", "shift+F10"})) {
      return false;
    }
    const bool offered = WaitForAccessibleName(guess, 20s);
    Screenshot(shot);
    const std::string menu = AccessibleTree();
    EXPECT_NE(menu.find("Ignore Spelling"), std::string::npos) << menu;
    EXPECT_NE(menu.find("Learn Spelling"), std::string::npos) << menu;
    EXPECT_TRUE(Press({"Escape"}));
    EXPECT_TRUE(WaitForAccessibleGone(guess, 20s));
    return offered;
  }
};

TEST_F(SpellCheckingTest, TheFieldsAreCheckedInTheAppsLanguageAsThePageChangesIt) {
  TILVESEN_E2E_REQUIRE_APP();
  ASSERT_TRUE(StartOnTheWritingPage());

  // The Turkish field.
  ASSERT_TRUE(Press({"Tab"}));
  EXPECT_TRUE(Offers("kitap", "spelling-tr")) << AccessibleTree();
  // "English", then the English field.
  ASSERT_TRUE(Press({"Tab", "Return"}));
  ASSERT_TRUE(LanguageSaved("en")) << ReadPreferences()->dump();
  ASSERT_TRUE(Press({"Tab"}));
  EXPECT_TRUE(Offers("receive", "spelling-en")) << AccessibleTree();
  // "العربية", then the Arabic field.
  ASSERT_TRUE(Press({"Tab", "Return"}));
  ASSERT_TRUE(LanguageSaved("ar")) << ReadPreferences()->dump();
  ASSERT_TRUE(Press({"Tab"}));
  EXPECT_TRUE(Offers("كتاب", "spelling-ar")) << AccessibleTree();

  EXPECT_TRUE(app()->Running());
  EXPECT_EQ(app()->Output(), "");
}

TEST_F(SpellCheckingTest, ALanguageWhoseDictionaryIsMissingIsNotCheckedAndNothingElseChanges) {
  TILVESEN_E2E_REQUIRE_APP();
  // Inside the sandbox's own mounts: the Turkish and English dictionaries stay, the Arabic goes.
  const std::string kept = (sandbox().workdir() / "dictionaries").string();
  RunResult hidden =
      RunInside({"sh", "-ec",
                 "mkdir -p \"$1\" && cp /usr/share/hunspell/tr_TR.* /usr/share/hunspell/en_US.* \"$1\" && "
                 "mount -t tmpfs tmpfs /usr/share/hunspell && cp \"$1\"/* /usr/share/hunspell/",
                 "sh", kept});
  ASSERT_TRUE(hidden.ok()) << hidden.err;
  ASSERT_TRUE(StartOnTheWritingPage());
  ASSERT_TRUE(Press({"Tab"}));
  EXPECT_TRUE(Offers("kitap", "missing-tr")) << AccessibleTree();

  // "العربية", then the Arabic field: its menu opens with no spelling entries.
  ASSERT_TRUE(Press({"Tab", "Tab", "Tab", "Return"}));
  ASSERT_TRUE(LanguageSaved("ar")) << ReadPreferences()->dump();
  ASSERT_TRUE(Press({"Tab", "ctrl+a", "shift+F10"}));
  ASSERT_TRUE(WaitForAccessibleName("Paste", 20s)) << AccessibleTree();
  Screenshot("missing-ar");
  const std::string menu = AccessibleTree();
  EXPECT_EQ(menu.find("Ignore Spelling"), std::string::npos) << menu;
  EXPECT_EQ(menu.find("كتاب\n"), std::string::npos) << menu;
  ASSERT_TRUE(Press({"Escape"}));
  ASSERT_TRUE(WaitForAccessibleGone("Paste", 20s));

  // Back to English: checked again.
  ASSERT_TRUE(Press({"shift+Tab", "shift+Tab", "shift+Tab", "Return"}));
  ASSERT_TRUE(LanguageSaved("en")) << ReadPreferences()->dump();
  ASSERT_TRUE(Press({"Tab"}));
  EXPECT_TRUE(Offers("receive", "missing-en")) << AccessibleTree();

  EXPECT_TRUE(app()->Running());
  EXPECT_EQ(app()->Output(), "");
}

}  // namespace
}  // namespace tilvesen::e2e
