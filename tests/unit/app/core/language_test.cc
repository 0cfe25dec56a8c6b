/*
 * Pins how a locale name ends up as one of the app's languages: Turkish, English or Arabic. A name
 * is reduced to its language code, an unsupported or absent one resolves to Turkish, and a stored
 * choice is preferred to the system's. The last cases go through the real environment, which is
 * shared by the whole process, so each one sets or clears every variable it depends on.
 */
#include "src/core/language.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace tilvesen {
namespace {

struct ResolveCase {
  std::optional<const char*> candidate;
  const char* language;
};

class ResolveTest : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveTest, Resolves) {
  std::optional<std::string_view> candidate;
  // Keeps "no candidate" apart from an empty text; both have a case below and both resolve to
  // Turkish.
  if (GetParam().candidate) {
    candidate = *GetParam().candidate;
  }
  EXPECT_EQ(resolveLanguage(candidate), GetParam().language);
}

// "iw_IL" becomes "he", which the app does not offer, so it falls back to "tr". "english" shows
// that the whole code must match, not its first two letters, and "AR" that case is ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveTest,
    ::testing::Values(ResolveCase{"en-GB", "en"}, ResolveCase{"en_GB.UTF-8", "en"}, ResolveCase{"de", "tr"},
                      ResolveCase{"de_DE", "tr"}, ResolveCase{std::nullopt, "tr"}, ResolveCase{"", "tr"},
                      ResolveCase{"C", "tr"}, ResolveCase{"ar_EG", "ar"}, ResolveCase{"AR", "ar"},
                      ResolveCase{"tr_TR", "tr"}, ResolveCase{"iw_IL", "tr"}, ResolveCase{"english", "tr"}));

TEST(LanguageCode, StripsCountryScriptAndEncodingAndUpdatesOldCodes) {
  EXPECT_EQ(languageCodeOf("en-GB"), "en");
  EXPECT_EQ(languageCodeOf("sr_RS@latin"), "sr");
  EXPECT_EQ(languageCodeOf("zh-Hant-TW"), "zh");
  EXPECT_EQ(languageCodeOf("iw"), "he");
  EXPECT_EQ(languageCodeOf("in_ID"), "id");
  EXPECT_EQ(languageCodeOf("ji"), "yi");
  EXPECT_EQ(languageCodeOf("he"), "he");
}

TEST(EffectiveLanguage, StoredWinsOverSystem) {
  EXPECT_EQ(effectiveLanguage("ar", "en_GB"), "ar");
  EXPECT_EQ(effectiveLanguage(std::nullopt, "en_GB"), "en");
  EXPECT_EQ(effectiveLanguage(std::nullopt, "de_DE"), "tr");
  // An edited file holding German resolves to Turkish, not to the system's.
  EXPECT_EQ(effectiveLanguage("de", "en_GB"), "tr");
  EXPECT_EQ(effectiveLanguage(std::nullopt, std::nullopt), "tr");
}

// The list ends with a null pointer. Entries naming the C or POSIX locale say nothing about a
// language and are passed over, and a null list counts as empty.
TEST(SystemLanguage, TakesTheFirstNamedLanguage) {
  const char* british[] = {"en_GB.UTF-8", "en_GB", "en.UTF-8", "en", "C", nullptr};
  EXPECT_EQ(systemLanguageFrom(british), "en_GB.UTF-8");
  const char* plain[] = {"C.UTF-8", "C", nullptr};
  EXPECT_EQ(systemLanguageFrom(plain), std::nullopt);
  const char* posix[] = {"POSIX", "ar_EG", nullptr};
  EXPECT_EQ(systemLanguageFrom(posix), "ar_EG");
  EXPECT_EQ(systemLanguageFrom(nullptr), std::nullopt);
}

struct EnvCase {
  const char* language;
  const char* lcAll;
  const char* lang;
  const char* resolved;
};

class SystemLanguageEnvTest : public ::testing::TestWithParam<EnvCase> {};

// A null value removes the variable, which is not the same as setting it to an empty text.
void setOrUnset(const char* name, const char* value) {
  if (value == nullptr) {
    ::unsetenv(name);
  } else {
    ::setenv(name, value, 1);
  }
}

TEST_P(SystemLanguageEnvTest, FollowsTheEnvironment) {
  setOrUnset("LANGUAGE", GetParam().language);
  // No case uses this variable, but a value inherited from the machine would take precedence over
  // LANG and change the results.
  setOrUnset("LC_ALL", GetParam().lcAll);
  ::unsetenv("LC_MESSAGES");
  setOrUnset("LANG", GetParam().lang);
  const auto system = systemLanguage();
  EXPECT_EQ(effectiveLanguage(std::nullopt, system), GetParam().resolved);
}

// LC_ALL beats LANG. LANGUAGE is a colon-separated list that beats LANG as well, and its first
// entry, en_GB, decides.
INSTANTIATE_TEST_SUITE_P(Cases, SystemLanguageEnvTest,
                         ::testing::Values(EnvCase{nullptr, nullptr, "en_GB.UTF-8", "en"},
                                           EnvCase{nullptr, nullptr, "de_DE.UTF-8", "tr"},
                                           EnvCase{nullptr, nullptr, "C", "tr"},
                                           EnvCase{nullptr, nullptr, nullptr, "tr"},
                                           EnvCase{nullptr, "ar_EG.UTF-8", "en_GB.UTF-8", "ar"},
                                           EnvCase{"en_GB:de", nullptr, "de_DE.UTF-8", "en"}));

}  // namespace
}  // namespace tilvesen
