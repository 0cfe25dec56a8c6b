/*
 * Pins the exact words that statusText gives for a load error in Turkish, English and Arabic. The
 * table kTexts feeds two checks: a parameterized test that compares each row with the real result,
 * and a count that shows no pair of language and kind is left out. Two more tests work without the
 * table: one ties the unexpected kind to the localization's own getters, the other passes a number
 * that is no kind at all. Each test looks up its localization by language code, so the constant
 * table is all they share.
 */
#include "src/presentation/status_text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "l10n/app_localizations.h"

namespace tilvesen {
namespace {

// One row of kTexts: the language and kind to ask for, then the title and body expected back. Rows
// are filled by position, and since title and body have the same type, a swapped pair would still
// compile and show up only as a failing test. The pointers refer to string literals, which live as
// long as the program, so gtest may copy rows freely.
struct TextCase {
  const char* language;
  LoadErrorKind kind;
  const char* title;
  const char* body;
};

// Every kind in every language, word for word.
const TextCase kTexts[] = {
    {"tr", LoadErrorKind::offline, "İnternet bağlantısı yok",
     "Wi-Fi'yi ya da mobil veriyi açın. Bağlantı gelince sayfa kendiliğinden yenilenecek."},
    {"en", LoadErrorKind::offline, "No internet connection",
     "Turn on Wi-Fi or mobile data. The page will reload by itself when you are back online."},
    {"ar", LoadErrorKind::offline, "لا يوجد اتصال بالإنترنت",
     "شغّل شبكة Wi-Fi أو بيانات الجوال. ستُحدَّث الصفحة تلقائيًا عند عودة الاتصال."},
    {"tr", LoadErrorKind::connectionLost, "Bağlantı kesildi",
     "Sayfa yüklenirken internet bağlantısı kesildi. Bağlantınızı denetleyip yeniden deneyin."},
    {"en", LoadErrorKind::connectionLost, "Connection lost",
     "The internet connection dropped while the page was loading. Check your connection and try again."},
    {"ar", LoadErrorKind::connectionLost, "انقطع الاتصال",
     "انقطع الاتصال بالإنترنت أثناء تحميل الصفحة. تحقّق من اتصالك ثم أعد المحاولة."},
    {"tr", LoadErrorKind::hostLookup, "Tilvesen'e ulaşılamadı",
     "Sunucunun adresi bulunamadı. İnternet bağlantınızı denetleyip yeniden deneyin."},
    {"en", LoadErrorKind::hostLookup, "Can't reach Tilvesen",
     "The server address could not be found. Check your internet connection and try again."},
    {"ar", LoadErrorKind::hostLookup, "تعذّر الوصول إلى Tilvesen",
     "تعذّر العثور على عنوان الخادم. تحقّق من اتصالك بالإنترنت ثم أعد المحاولة."},
    {"tr", LoadErrorKind::timeout, "Bağlantı zaman aşımına uğradı",
     "Sayfa çok uzun sürede yanıt vermedi. Lütfen yeniden deneyin."},
    {"en", LoadErrorKind::timeout, "The connection timed out", "The page took too long to respond. Please try again."},
    {"ar", LoadErrorKind::timeout, "انتهت مهلة الاتصال", "استغرقت الصفحة وقتًا طويلًا للاستجابة. يُرجى إعادة المحاولة."},
    {"tr", LoadErrorKind::cannotConnect, "Sunucuya bağlanılamadı",
     "Tilvesen şu anda yanıt vermiyor. Biraz sonra yeniden deneyin."},
    {"en", LoadErrorKind::cannotConnect, "Can't connect to the server",
     "Tilvesen is not responding right now. Try again in a little while."},
    {"ar", LoadErrorKind::cannotConnect, "تعذّر الاتصال بالخادم", "لا يستجيب Tilvesen حاليًا. أعد المحاولة بعد قليل."},
    {"tr", LoadErrorKind::secureConnection, "Güvenli bağlantı kurulamadı",
     "Bağlantının güvenliği doğrulanamadığı için sayfa açılmadı. Cihazınızın tarih ve saatinin doğru olduğunu "
     "denetleyip yeniden deneyin."},
    {"en", LoadErrorKind::secureConnection, "Can't make a secure connection",
     "The page was not opened because the connection could not be verified as secure. Check that your device's date "
     "and time are correct, then try again."},
    {"ar", LoadErrorKind::secureConnection, "تعذّر إنشاء اتصال آمن",
     "لم تُفتح الصفحة لأنه تعذّر التحقق من أمان الاتصال. تأكّد من صحة التاريخ والوقت في جهازك ثم أعد المحاولة."},
    {"tr", LoadErrorKind::notFound, "Sayfa bulunamadı",
     "Aradığınız sayfa yok ya da taşınmış. Ana sayfaya dönebilirsiniz."},
    {"en", LoadErrorKind::notFound, "Page not found",
     "The page you are looking for does not exist or has moved. You can go back to the home page."},
    {"ar", LoadErrorKind::notFound, "الصفحة غير موجودة",
     "الصفحة التي تبحث عنها غير موجودة أو نُقلت. يمكنك العودة إلى الصفحة الرئيسية."},
    {"tr", LoadErrorKind::serverError, "Sunucuda bir sorun oluştu",
     "Sorun bizden kaynaklanıyor. Biraz sonra yeniden deneyin."},
    {"en", LoadErrorKind::serverError, "Something went wrong on the server",
     "The problem is on our side. Try again in a little while."},
    {"ar", LoadErrorKind::serverError, "حدثت مشكلة في الخادم", "المشكلة من جهتنا. أعد المحاولة بعد قليل."},
    {"tr", LoadErrorKind::serverBusy, "Sunucu şu anda çok yoğun", "Birkaç dakika sonra yeniden deneyin."},
    {"en", LoadErrorKind::serverBusy, "The server is very busy right now", "Try again in a few minutes."},
    {"ar", LoadErrorKind::serverBusy, "الخادم مشغول جدًا حاليًا", "أعد المحاولة بعد بضع دقائق."},
    {"tr", LoadErrorKind::crashed, "Sayfa beklenmedik şekilde kapandı", "Sayfayı yeniden yükleyebilirsiniz."},
    {"en", LoadErrorKind::crashed, "The page closed unexpectedly", "You can reload the page."},
    {"ar", LoadErrorKind::crashed, "أُغلقت الصفحة بشكل غير متوقع", "يمكنك إعادة تحميل الصفحة."},
    {"tr", LoadErrorKind::webViewMissing, "Microsoft Edge WebView2 bulunamadı",
     "Tilvesen'i kullanmak için Microsoft Edge WebView2 Çalışma Zamanı gerekir. İndirme sayfasını açıp kurduktan sonra "
     "Tilvesen'i yeniden başlatın."},
    {"en", LoadErrorKind::webViewMissing, "Microsoft Edge WebView2 was not found",
     "Tilvesen needs the Microsoft Edge WebView2 Runtime. Open the download page, install it, then restart Tilvesen."},
    {"ar", LoadErrorKind::webViewMissing, "لم يُعثر على Microsoft Edge WebView2",
     "يحتاج Tilvesen إلى Microsoft Edge WebView2 Runtime. افتح صفحة التنزيل وثبّته، ثم أعد تشغيل Tilvesen."},
    {"tr", LoadErrorKind::webViewOutdated, "Android System WebView güncel değil",
     "Tilvesen, sayfaları Android System WebView ile açar ve cihazınızdaki sürüm çok eski. Play Store'u açıp "
     "gösterilen uygulamayı güncelleyin, sonra Tilvesen'e dönün."},
    {"en", LoadErrorKind::webViewOutdated, "Android System WebView is out of date",
     "Tilvesen opens its pages with Android System WebView, and the version on this device is too old. Open Play "
     "Store, update the app it shows, then return to Tilvesen."},
    {"ar", LoadErrorKind::webViewOutdated, "Android System WebView غير محدَّث",
     "يفتح Tilvesen صفحاته عبر Android System WebView، والإصدار الموجود على جهازك قديم جدًا. افتح متجر Play وحدّث "
     "التطبيق المعروض، ثم ارجع إلى Tilvesen."},
    {"tr", LoadErrorKind::unexpected, "Beklenmeyen bir hata oluştu",
     "Lütfen yeniden deneyin. Sorun sürerse Tilvesen'i kapatıp yeniden açın."},
    {"en", LoadErrorKind::unexpected, "An unexpected error occurred",
     "Please try again. If the problem continues, close and reopen Tilvesen."},
    {"ar", LoadErrorKind::unexpected, "حدث خطأ غير متوقع",
     "يُرجى إعادة المحاولة. إذا استمرت المشكلة فأغلق Tilvesen ثم افتحه من جديد."},
};

// Has no set-up of its own; it is here to give TEST_P its parameter type. Each row becomes a test
// of its own, so one wrong text does not hide the result of the others.
class StatusTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(StatusTextTest, GivesTheKindsTitleAndBody) {
  const TextCase& c = GetParam();
  // The lookup goes through the language code, as the app's texts do, so a row also fails when its
  // code leads to another language's localization.
  const StatusText text = statusText(lookupAppLocalizations(c.language), c.kind);
  EXPECT_EQ(text.title, c.title);
  EXPECT_EQ(text.body, c.body);
}

// ValuesIn copies the rows when the tests are registered, so a new row in kTexts is run without
// any change here.
INSTANTIATE_TEST_SUITE_P(AllKinds, StatusTextTest, ::testing::ValuesIn(kTexts),
                         [](const ::testing::TestParamInfo<TextCase>& param) {
                           // Builds names such as "tr_kind0" for the kind whose value is 0. Gtest
                           // allows just letters, digits and underscores here, and it refuses two
                           // equal names in a suite, so a language and kind pair may stand in the
                           // table once. The number shifts if the enum is reordered, which matters
                           // to anyone who filters tests by name.
                           return std::string(param.param.language) + "_kind" +
                                  std::to_string(static_cast<int>(param.param.kind));
                         });

// Guards the table itself, since the parameterized test can't notice a row that isn't there. A
// repeated pair collapses into one set entry, so it can't make up for a missing one.
TEST(StatusText, CoversEveryKindInEveryLanguageOnce) {
  std::set<std::pair<std::string, int>> seen;
  for (const TextCase& c : kTexts) {
    // The language is stored as a std::string so that pairs are compared by their characters;
    // const char* keys would be compared by address.
    seen.insert({c.language, static_cast<int>(c.kind)});
  }
  // The 3 stands for the languages tr, en and ar. The table's 13 kinds give 3 * 13 = 39 pairs.
  // When kLoadErrorKindCount grows by one, three more rows are needed; a fourth language needs
  // this factor raised as well.
  EXPECT_EQ(seen.size(), 3u * kLoadErrorKindCount);
}

// Takes the expected texts from the getters instead of from literals, so it holds whatever the
// wording is and fails if this kind is ever given texts of its own.
TEST(StatusText, UnexpectedKindSharesTheFallbackViewsTexts) {
  for (const char* language : {"tr", "en", "ar"}) {
    const AppLocalizations& l = lookupAppLocalizations(language);
    // Compares title and body in one step through StatusText's equality. The parentheses around
    // the braces are needed: without them the preprocessor would take the comma inside as a
    // separator between macro arguments.
    EXPECT_EQ(statusText(l, LoadErrorKind::unexpected), (StatusText{l.unexpectedTitle(), l.unexpectedBody()}));
  }
}

// A cast can put a number into the enum that no enumerator has, and a choice that covers just the
// named kinds would then have no text to return. This asks for the unexpected texts in that case.
TEST(StatusText, ValueOutsideTheKindsGetsTheUnexpectedTexts) {
  const AppLocalizations& l = lookupAppLocalizations("en");
  // If a kind with the value 99 is ever added, this number has to move out of the enum's range
  // again.
  EXPECT_EQ(statusText(l, static_cast<LoadErrorKind>(99)), statusText(l, LoadErrorKind::unexpected));
}

}  // namespace
}  // namespace tilvesen
