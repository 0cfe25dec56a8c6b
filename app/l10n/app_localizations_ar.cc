// The app's texts in Arabic.
#include "l10n/app_localizations.h"

namespace tilvesen {

// Supplies the Arabic wording of the app, the set that findAppLocalizations returns for the code
// "ar". The plain texts are views of string literals, so they need no allocation and stay valid
// for the whole run; those with a name in braces are returned with it unfilled. The two update
// messages build a new string around the version numbers instead. The class declares one method
// for each name in TILVESEN_APP_TEXTS, so a name added there needs a definition here and in the
// other two languages before the program links.
std::string_view AppLocalizationsAr::unexpectedTitle() const { return "حدث خطأ غير متوقع"; }
std::string_view AppLocalizationsAr::unexpectedBody() const { return "يُرجى إعادة المحاولة. إذا استمرت المشكلة فأغلق Tilvesen ثم افتحه من جديد."; }
std::string_view AppLocalizationsAr::offlineTitle() const { return "لا يوجد اتصال بالإنترنت"; }
// Promises that the page refreshes by itself once the connection returns, so this wording depends
// on the app reloading then. connectionBackReloadingNotice is the text that announces such a
// reload.
std::string_view AppLocalizationsAr::offlineBody() const { return "شغّل شبكة Wi-Fi أو بيانات الجوال. ستُحدَّث الصفحة تلقائيًا عند عودة الاتصال."; }
std::string_view AppLocalizationsAr::connectionLostTitle() const { return "انقطع الاتصال"; }
std::string_view AppLocalizationsAr::connectionLostBody() const { return "انقطع الاتصال بالإنترنت أثناء تحميل الصفحة. تحقّق من اتصالك ثم أعد المحاولة."; }
std::string_view AppLocalizationsAr::hostLookupTitle() const { return "تعذّر الوصول إلى Tilvesen"; }
std::string_view AppLocalizationsAr::hostLookupBody() const { return "تعذّر العثور على عنوان الخادم. تحقّق من اتصالك بالإنترنت ثم أعد المحاولة."; }
std::string_view AppLocalizationsAr::timeoutTitle() const { return "انتهت مهلة الاتصال"; }
std::string_view AppLocalizationsAr::timeoutBody() const { return "استغرقت الصفحة وقتًا طويلًا للاستجابة. يُرجى إعادة المحاولة."; }
std::string_view AppLocalizationsAr::cannotConnectTitle() const { return "تعذّر الاتصال بالخادم"; }
std::string_view AppLocalizationsAr::cannotConnectBody() const { return "لا يستجيب Tilvesen حاليًا. أعد المحاولة بعد قليل."; }
std::string_view AppLocalizationsAr::secureConnectionTitle() const { return "تعذّر إنشاء اتصال آمن"; }
// Mentions the device's date and time because a certificate is valid only between two dates, and a
// wrong clock can make a good one fail the check.
std::string_view AppLocalizationsAr::secureConnectionBody() const { return "لم تُفتح الصفحة لأنه تعذّر التحقق من أمان الاتصال. تأكّد من صحة التاريخ والوقت في جهازك ثم أعد المحاولة."; }
std::string_view AppLocalizationsAr::notFoundTitle() const { return "الصفحة غير موجودة"; }
std::string_view AppLocalizationsAr::notFoundBody() const { return "الصفحة التي تبحث عنها غير موجودة أو نُقلت. يمكنك العودة إلى الصفحة الرئيسية."; }
std::string_view AppLocalizationsAr::serverErrorTitle() const { return "حدثت مشكلة في الخادم"; }
std::string_view AppLocalizationsAr::serverErrorBody() const { return "المشكلة من جهتنا. أعد المحاولة بعد قليل."; }
std::string_view AppLocalizationsAr::serverBusyTitle() const { return "الخادم مشغول جدًا حاليًا"; }
std::string_view AppLocalizationsAr::serverBusyBody() const { return "أعد المحاولة بعد بضع دقائق."; }
std::string_view AppLocalizationsAr::crashedTitle() const { return "أُغلقت الصفحة بشكل غير متوقع"; }
std::string_view AppLocalizationsAr::crashedBody() const { return "يمكنك إعادة تحميل الصفحة."; }
std::string_view AppLocalizationsAr::webViewMissingTitle() const { return "لم يُعثر على Microsoft Edge WebView2"; }
std::string_view AppLocalizationsAr::webViewMissingBody() const { return "يحتاج Tilvesen إلى Microsoft Edge WebView2 Runtime. افتح صفحة التنزيل وثبّته، ثم أعد تشغيل Tilvesen."; }
std::string_view AppLocalizationsAr::webViewOutdatedTitle() const { return "Android System WebView غير محدَّث"; }
// Names the store with the same words as openPlayStoreButton, "متجر Play", so that the reader can
// match the instruction to the button. Reword the two together.
std::string_view AppLocalizationsAr::webViewOutdatedBody() const { return "يفتح Tilvesen صفحاته عبر Android System WebView، والإصدار الموجود على جهازك قديم جدًا. افتح متجر Play وحدّث التطبيق المعروض، ثم ارجع إلى Tilvesen."; }
// Ends in a space because errorCode() joins the prefix and the code with nothing in between: the
// code "404" gives "رمز الخطأ: 404".
std::string_view AppLocalizationsAr::errorCodePrefix() const { return "رمز الخطأ: "; }
std::string_view AppLocalizationsAr::tryAgainButton() const { return "إعادة المحاولة"; }
std::string_view AppLocalizationsAr::goHomeButton() const { return "العودة إلى الصفحة الرئيسية"; }
std::string_view AppLocalizationsAr::openDownloadPageButton() const { return "فتح صفحة التنزيل"; }
std::string_view AppLocalizationsAr::openPlayStoreButton() const { return "فتح متجر Play"; }
std::string_view AppLocalizationsAr::loadingLabel() const { return "جارٍ تحميل Tilvesen"; }
std::string_view AppLocalizationsAr::connectionBackReloadingNotice() const { return "عاد الاتصال بالإنترنت. جارٍ إعادة تحميل الصفحة."; }
std::string_view AppLocalizationsAr::connectionBackNotice() const { return "عاد الاتصال بالإنترنت."; }
std::string_view AppLocalizationsAr::connectionLostNotice() const { return "انقطع الاتصال بالإنترنت."; }
std::string_view AppLocalizationsAr::linkOpenFailedNotice() const { return "تعذّر فتح الرابط."; }
std::string_view AppLocalizationsAr::findPlaceholder() const { return "البحث في الصفحة"; }
// An Arabic noun changes its form with the number it counts. With the number after a label and a
// colon, the same text fits 1, 2 and 11.
std::string_view AppLocalizationsAr::findMatchCount() const { return "التطابقات: {count}"; }
std::string_view AppLocalizationsAr::findNoMatches() const { return "لا توجد تطابقات"; }
std::string_view AppLocalizationsAr::findPrevious() const { return "التطابق السابق"; }
std::string_view AppLocalizationsAr::findNext() const { return "التطابق التالي"; }
std::string_view AppLocalizationsAr::findClose() const { return "إغلاق"; }
// The names in braces stay in Latin letters, spelled as in the English and Turkish texts, so that
// one replacement of {name} and {folder} works in every language.
std::string_view AppLocalizationsAr::downloadSavedNotice() const { return "تم حفظ «{name}» في مجلد {folder}."; }
std::string_view AppLocalizationsAr::downloadFailedNotice() const { return "تعذّر تنزيل «{name}»."; }
std::string_view AppLocalizationsAr::signInSuccessTitle() const { return "اكتمل تسجيل الدخول"; }
std::string_view AppLocalizationsAr::signInSuccessBody() const { return "يمكنك العودة إلى تطبيق Tilvesen. يمكنك إغلاق علامة التبويب هذه."; }
std::string_view AppLocalizationsAr::signInFailureTitle() const { return "تعذّر إكمال تسجيل الدخول"; }
std::string_view AppLocalizationsAr::signInFailureBody() const { return "عُد إلى تطبيق Tilvesen وأعد المحاولة."; }
std::string_view AppLocalizationsAr::updateSuggestionTitle() const { return "يتوفر إصدار جديد"; }
std::string_view AppLocalizationsAr::updateSuggestionConfirm() const { return "تحديث"; }
std::string_view AppLocalizationsAr::updateSuggestionLater() const { return "لاحقًا"; }
std::string_view AppLocalizationsAr::updateRequiredTitle() const { return "التحديث مطلوب"; }
// The same word as updateSuggestionConfirm but a separate text, so either prompt can be reworded
// without touching the other.
std::string_view AppLocalizationsAr::updateRequiredConfirm() const { return "تحديث"; }

// Puts the offered version first and the one in use second, in the order of the parameters. Both
// have the same type, so swapped arguments would still compile and the sentence would offer the
// old version.
std::string AppLocalizationsAr::updateSuggestionMessage(std::string_view offeredVersion,
                                                     std::string_view currentVersion) const {
  const std::string offered(offeredVersion);
  const std::string current(currentVersion);
  // With "2.1.0" offered and "2.0.3" in use, the text begins "الإصدار 2.1.0 من Tilvesen متاح. أنت
  // تستخدم الإصدار 2.0.3.". The spaces around the numbers belong to the literals, so keep them
  // when rewording.
  return "الإصدار " + offered + " من Tilvesen متاح. أنت تستخدم الإصدار " + current + ". هل تريد التحديث الآن؟";
}

std::string AppLocalizationsAr::updateRequiredMessage(std::string_view currentVersion) const {
  const std::string current(currentVersion);
  // The number stands in the middle of the sentence, between "الإصدار" and "من Tilvesen", so both
  // literals have to be edited as one sentence.
  return "لم يعد الإصدار " + current + " من Tilvesen الذي تستخدمه مدعومًا. حدِّث التطبيق لمواصلة استخدام Tilvesen.";
}

}  // namespace tilvesen
