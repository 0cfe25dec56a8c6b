/*
 * Checks the Turkish, English and Arabic texts and the lookup that selects them by locale. Each
 * language is one shared object, so the lookup tests compare addresses and not just contents. The
 * general text checks expand TILVESEN_APP_TEXTS into a list of member function pointers and call
 * each on every language, so a text added to that macro is covered without a change here. Texts
 * that take arguments do not fit that list and are checked by their wording.
 */
#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <typeinfo>
#include <vector>

namespace tilvesen {
namespace {

struct LookupCase {
  const char* locale;
  const char* code;
};

class LookupTest : public ::testing::TestWithParam<LookupCase> {};

// All four ways to reach a language must agree: the lookup, the find variant and the two delegate
// functions. Comparing pointers proves that they return the same object.
TEST_P(LookupTest, OnlyTheLanguageCodeCounts) {
  const AppLocalizations& texts = lookupAppLocalizations(GetParam().locale);
  EXPECT_EQ(texts.languageCode(), GetParam().code);
  EXPECT_EQ(findAppLocalizations(GetParam().locale), &texts);
  EXPECT_TRUE(AppLocalizationsDelegate::isSupported(GetParam().locale));
  EXPECT_EQ(&AppLocalizationsDelegate::load(GetParam().locale), &texts);
}

// Region, script, encoding and modifier are ignored, as is the case of the letters: "EN_gb" and
// "en_US@euro" both give "en".
INSTANTIATE_TEST_SUITE_P(Cases, LookupTest,
                         ::testing::Values(LookupCase{"tr", "tr"}, LookupCase{"tr_TR", "tr"},
                                           LookupCase{"tr_TR.UTF-8", "tr"}, LookupCase{"en", "en"},
                                           LookupCase{"en-GB", "en"}, LookupCase{"en_US@euro", "en"},
                                           LookupCase{"EN_gb", "en"}, LookupCase{"ar", "ar"},
                                           LookupCase{"ar_EG", "ar"}, LookupCase{"ar-Arab-EG", "ar"}));

// typeid on a reference to a polymorphic class gives the type of the actual object, so this sees
// which subclass was returned.
TEST(Lookup, ConcreteClassFollowsTheLanguage) {
  EXPECT_EQ(typeid(lookupAppLocalizations("tr_TR")), typeid(AppLocalizationsTr));
  EXPECT_EQ(typeid(lookupAppLocalizations("en_GB")), typeid(AppLocalizationsEn));
  EXPECT_EQ(typeid(lookupAppLocalizations("ar_EG")), typeid(AppLocalizationsAr));
}

TEST(Lookup, UnsupportedLocaleFailsWithTheFixedMessage) {
  // "trk" starts with a supported code but is a different one, so a comparison by prefix would
  // fail here.
  for (const char* locale : {"de_DE", "fr", "", "C", "trk"}) {
    EXPECT_FALSE(AppLocalizationsDelegate::isSupported(locale)) << locale;
    EXPECT_EQ(findAppLocalizations(locale), nullptr) << locale;
    try {
      lookupAppLocalizations(locale);
      // Reached only when the lookup returned without throwing. The exception is caught by hand
      // because its message is compared as well.
      ADD_FAILURE() << "no error for " << locale;
    } catch (const UnsupportedLocaleError& error) {
      const std::string expected = std::string("AppLocalizations.delegate failed to load unsupported locale \"") +
                                   locale +
                                   "\". This is likely an issue with the localizations generation tool. Please "
                                   "file an issue on GitHub with a reproducible sample app and the gen-l10n "
                                   "configuration that was used.";
      EXPECT_EQ(error.what(), expected);
    }
  }
}

TEST(Delegate, NeverReloads) { EXPECT_FALSE(AppLocalizationsDelegate::shouldReload()); }

struct Member {
  const char* name;
  // Fits only texts without parameters; errorCode and the update messages have a different
  // signature.
  std::string_view (AppLocalizations::*text)() const;
};

// Built on the first call. The macro writes each name twice, once as text for failure messages and
// once as the function to call.
const std::vector<Member>& members() {
  static const std::vector<Member> all = {
#define TILVESEN_MEMBER_ROW(name) {#name, &AppLocalizations::name},
      TILVESEN_APP_TEXTS(TILVESEN_MEMBER_ROW)
#undef TILVESEN_MEMBER_ROW
  };
  return all;
}

// Keeps addresses of the shared language objects. The lookup may run before main here, so it must
// not rely on a global that another source file initialises.
const AppLocalizations* const kLanguages[] = {&lookupAppLocalizations("tr"), &lookupAppLocalizations("en"),
                                              &lookupAppLocalizations("ar")};

bool hasArabicLetter(std::string_view text) {
  // Arabic letters are U+0600..U+06FF: UTF-8 lead bytes 0xD8..0xDB.
  for (char c : text) {
    // Plain char may be signed, and then 0xD8 would be negative and fall outside the range below.
    const auto byte = static_cast<unsigned char>(c);
    // Continuation bytes are 0x80..0xBF and the Turkish letters start with 0xC3..0xC5, so neither
    // can be taken for Arabic.
    if (byte >= 0xD8 && byte <= 0xDB) {
      return true;
    }
  }
  return false;
}

TEST(Texts, EveryMemberIsSetInEveryLanguage) {
  for (const AppLocalizations* language : kLanguages) {
    for (const Member& member : members()) {
      const std::string_view text = (language->*member.text)();
      EXPECT_FALSE(text.empty()) << language->languageCode() << "." << member.name;
      // A backslash in the final text would mean that an escape sequence was stored literally and
      // would be shown to the user.
      EXPECT_EQ(text.find('\\'), std::string_view::npos) << member.name;
      // Arabic texts are written in Arabic; the others never are.
      EXPECT_EQ(hasArabicLetter(text), language->languageCode() == "ar")
          << language->languageCode() << "." << member.name;
    }
  }
}

// The set compares contents, so a text left untranslated in one language shrinks it to two. For
// the same reason appTitle, which is identical everywhere, cannot be part of the list.
TEST(Texts, LanguagesDifferWhereTheyShould) {
  for (const Member& member : members()) {
    std::set<std::string_view> seen;
    for (const AppLocalizations* language : kLanguages) {
      seen.insert((language->*member.text)());
    }
    EXPECT_EQ(seen.size(), 3u) << member.name;
  }
}

TEST(Texts, SpotChecks) {
  const AppLocalizations& tr = lookupAppLocalizations("tr");
  const AppLocalizations& en = lookupAppLocalizations("en");
  const AppLocalizations& ar = lookupAppLocalizations("ar");
  EXPECT_EQ(tr.unexpectedTitle(), "Beklenmeyen bir hata oluştu");
  EXPECT_EQ(en.unexpectedTitle(), "An unexpected error occurred");
  EXPECT_EQ(ar.unexpectedTitle(), "حدث خطأ غير متوقع");
  EXPECT_EQ(tr.unexpectedBody(), "Lütfen yeniden deneyin. Sorun sürerse Tilvesen'i kapatıp yeniden açın.");
  EXPECT_EQ(en.unexpectedBody(), "Please try again. If the problem continues, close and reopen Tilvesen.");
  EXPECT_EQ(ar.unexpectedBody(), "يُرجى إعادة المحاولة. إذا استمرت المشكلة فأغلق Tilvesen ثم افتحه من جديد.");
  EXPECT_EQ(en.webViewMissingTitle(), "Microsoft Edge WebView2 was not found");
  // The detail is inserted unchanged after the translated label, whatever kind of code it is.
  EXPECT_EQ(en.errorCode("HRESULT 0x80070002"), "Error code: HRESULT 0x80070002");
  EXPECT_EQ(tr.errorCode("HTTP 503"), "Hata kodu: HTTP 503");
  EXPECT_EQ(ar.errorCode("WV2 13"), "رمز الخطأ: WV2 13");
  EXPECT_EQ(en.linkOpenFailedNotice(), "The link could not be opened.");
  EXPECT_EQ(tr.goHomeButton(), "Ana sayfaya dön");
  EXPECT_EQ(ar.loadingLabel(), "جارٍ تحميل Tilvesen");
  for (const AppLocalizations* language : kLanguages) {
    EXPECT_EQ(language->appTitle(), "Tilvesen");
  }
}

// The suggestion takes the new version first and the installed one second. Different numbers are
// used so that swapped arguments show up. The required message names only the installed version.
TEST(Texts, UpdateMessagesInsertTheVersions) {
  EXPECT_EQ(lookupAppLocalizations("en").updateSuggestionMessage("6.4.0", "6.3.0"),
            "Version 6.4.0 of Tilvesen is available. You are using version 6.3.0. Would you like to update now?");
  EXPECT_EQ(lookupAppLocalizations("tr").updateSuggestionMessage("6.4.0", "6.3.0"),
            "Tilvesen'in 6.4.0 sürümü yayında. Kullandığınız sürüm 6.3.0. Şimdi güncellemek ister misiniz?");
  EXPECT_EQ(lookupAppLocalizations("ar").updateSuggestionMessage("6.4.0", "6.3.0"),
            "الإصدار 6.4.0 من Tilvesen متاح. أنت تستخدم الإصدار 6.3.0. هل تريد التحديث الآن؟");
  EXPECT_EQ(lookupAppLocalizations("en").updateRequiredMessage("5.0.0"),
            "The version of Tilvesen you are using (5.0.0) is no longer supported. Update the app to keep using "
            "Tilvesen.");
  EXPECT_EQ(lookupAppLocalizations("tr").updateRequiredMessage("5.0.0"),
            "Kullandığınız Tilvesen sürümü (5.0.0) artık desteklenmiyor. Tilvesen'i kullanmaya devam etmek için "
            "uygulamayı güncelleyin.");
  EXPECT_EQ(lookupAppLocalizations("ar").updateRequiredMessage("5.0.0"),
            "لم يعد الإصدار 5.0.0 من Tilvesen الذي تستخدمه مدعومًا. حدِّث التطبيق لمواصلة استخدام Tilvesen.");
}

}  // namespace
}  // namespace tilvesen
