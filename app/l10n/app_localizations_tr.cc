// The app's texts in Turkish.
#include "l10n/app_localizations.h"

namespace tilvesen {

// Supplies the Turkish wording of the app, returned for locales whose language code is "tr". Plain
// texts are views of literals and can be kept for as long as the program runs; the update messages
// are assembled anew on each call. Turkish adds case endings to words, so the sentences are built
// to keep those endings off the inserted values, which can be anything. Keep to that when
// rewording a text with a placeholder or a version in it.
std::string_view AppLocalizationsTr::unexpectedTitle() const { return "Beklenmeyen bir hata oluştu"; }
std::string_view AppLocalizationsTr::unexpectedBody() const { return "Lütfen yeniden deneyin. Sorun sürerse Tilvesen'i kapatıp yeniden açın."; }
std::string_view AppLocalizationsTr::offlineTitle() const { return "İnternet bağlantısı yok"; }
// "Kendiliğinden yenilenecek" is a promise that the page reloads without a tap, so the text has to
// change if that behaviour does.
std::string_view AppLocalizationsTr::offlineBody() const { return "Wi-Fi'yi ya da mobil veriyi açın. Bağlantı gelince sayfa kendiliğinden yenilenecek."; }
std::string_view AppLocalizationsTr::connectionLostTitle() const { return "Bağlantı kesildi"; }
std::string_view AppLocalizationsTr::connectionLostBody() const { return "Sayfa yüklenirken internet bağlantısı kesildi. Bağlantınızı denetleyip yeniden deneyin."; }
// The app's name is written out here and not taken from appTitle(), so a new name has to be
// changed in these texts too. The endings after the apostrophe, as in 'e, 'i and 'in, follow the
// sound of the name and may need to change with it.
std::string_view AppLocalizationsTr::hostLookupTitle() const { return "Tilvesen'e ulaşılamadı"; }
std::string_view AppLocalizationsTr::hostLookupBody() const { return "Sunucunun adresi bulunamadı. İnternet bağlantınızı denetleyip yeniden deneyin."; }
std::string_view AppLocalizationsTr::timeoutTitle() const { return "Bağlantı zaman aşımına uğradı"; }
std::string_view AppLocalizationsTr::timeoutBody() const { return "Sayfa çok uzun sürede yanıt vermedi. Lütfen yeniden deneyin."; }
std::string_view AppLocalizationsTr::cannotConnectTitle() const { return "Sunucuya bağlanılamadı"; }
std::string_view AppLocalizationsTr::cannotConnectBody() const { return "Tilvesen şu anda yanıt vermiyor. Biraz sonra yeniden deneyin."; }
std::string_view AppLocalizationsTr::secureConnectionTitle() const { return "Güvenli bağlantı kurulamadı"; }
// A wrong date on the device can put a valid certificate outside its validity period, hence the
// advice to check the clock before trying again.
std::string_view AppLocalizationsTr::secureConnectionBody() const { return "Bağlantının güvenliği doğrulanamadığı için sayfa açılmadı. Cihazınızın tarih ve saatinin doğru olduğunu denetleyip yeniden deneyin."; }
std::string_view AppLocalizationsTr::notFoundTitle() const { return "Sayfa bulunamadı"; }
std::string_view AppLocalizationsTr::notFoundBody() const { return "Aradığınız sayfa yok ya da taşınmış. Ana sayfaya dönebilirsiniz."; }
std::string_view AppLocalizationsTr::serverErrorTitle() const { return "Sunucuda bir sorun oluştu"; }
std::string_view AppLocalizationsTr::serverErrorBody() const { return "Sorun bizden kaynaklanıyor. Biraz sonra yeniden deneyin."; }
std::string_view AppLocalizationsTr::serverBusyTitle() const { return "Sunucu şu anda çok yoğun"; }
std::string_view AppLocalizationsTr::serverBusyBody() const { return "Birkaç dakika sonra yeniden deneyin."; }
std::string_view AppLocalizationsTr::crashedTitle() const { return "Sayfa beklenmedik şekilde kapandı"; }
std::string_view AppLocalizationsTr::crashedBody() const { return "Sayfayı yeniden yükleyebilirsiniz."; }
std::string_view AppLocalizationsTr::webViewMissingTitle() const { return "Microsoft Edge WebView2 bulunamadı"; }
std::string_view AppLocalizationsTr::webViewMissingBody() const { return "Tilvesen'i kullanmak için Microsoft Edge WebView2 Çalışma Zamanı gerekir. İndirme sayfasını açıp kurduktan sonra Tilvesen'i yeniden başlatın."; }
std::string_view AppLocalizationsTr::webViewOutdatedTitle() const { return "Android System WebView güncel değil"; }
// "Play Store'u açıp" takes up the label of openPlayStoreButton, "Play Store'u aç", so the two
// should be reworded together.
std::string_view AppLocalizationsTr::webViewOutdatedBody() const { return "Tilvesen, sayfaları Android System WebView ile açar ve cihazınızdaki sürüm çok eski. Play Store'u açıp gösterilen uygulamayı güncelleyin, sonra Tilvesen'e dönün."; }
// Keep the space at the end, as errorCode() puts the code straight after it: "404" becomes "Hata
// kodu: 404".
std::string_view AppLocalizationsTr::errorCodePrefix() const { return "Hata kodu: "; }
std::string_view AppLocalizationsTr::tryAgainButton() const { return "Tekrar dene"; }
std::string_view AppLocalizationsTr::goHomeButton() const { return "Ana sayfaya dön"; }
std::string_view AppLocalizationsTr::openDownloadPageButton() const { return "İndirme sayfasını aç"; }
std::string_view AppLocalizationsTr::openPlayStoreButton() const { return "Play Store'u aç"; }
std::string_view AppLocalizationsTr::loadingLabel() const { return "Tilvesen yükleniyor"; }
std::string_view AppLocalizationsTr::connectionBackReloadingNotice() const { return "İnternet bağlantısı geri geldi. Sayfa yeniden yükleniyor."; }
std::string_view AppLocalizationsTr::connectionBackNotice() const { return "İnternet bağlantısı geri geldi."; }
std::string_view AppLocalizationsTr::connectionLostNotice() const { return "İnternet bağlantısı kesildi."; }
// "Bağlantı" means a link here, while in the connection texts above the same word means the
// internet connection. A search and replace over the word would mix the two up.
std::string_view AppLocalizationsTr::linkOpenFailedNotice() const { return "Bağlantı açılamadı."; }
std::string_view AppLocalizationsTr::findPlaceholder() const { return "Sayfada bul"; }
// The noun stays singular, as Turkish uses no plural ending with a number: "Eşleşme: 1" and
// "Eşleşme: 12" are both correct.
std::string_view AppLocalizationsTr::findMatchCount() const { return "Eşleşme: {count}"; }
std::string_view AppLocalizationsTr::findNoMatches() const { return "Eşleşme yok"; }
std::string_view AppLocalizationsTr::findPrevious() const { return "Önceki eşleşme"; }
std::string_view AppLocalizationsTr::findNext() const { return "Sonraki eşleşme"; }
std::string_view AppLocalizationsTr::findClose() const { return "Kapat"; }
// The case ending sits on "klasörüne" and not on {folder}, so any folder name fits unchanged:
// "“rapor.pdf”, İndirilenler klasörüne kaydedildi."
std::string_view AppLocalizationsTr::downloadSavedNotice() const { return "“{name}”, {folder} klasörüne kaydedildi."; }
std::string_view AppLocalizationsTr::downloadFailedNotice() const { return "“{name}” indirilemedi."; }
std::string_view AppLocalizationsTr::signInSuccessTitle() const { return "Giriş tamamlandı"; }
std::string_view AppLocalizationsTr::signInSuccessBody() const { return "Tilvesen uygulamasına dönebilirsiniz. Bu sekmeyi kapatabilirsiniz."; }
std::string_view AppLocalizationsTr::signInFailureTitle() const { return "Giriş tamamlanamadı"; }
std::string_view AppLocalizationsTr::signInFailureBody() const { return "Tilvesen uygulamasına dönüp yeniden deneyin."; }
std::string_view AppLocalizationsTr::updateSuggestionTitle() const { return "Yeni sürüm var"; }
std::string_view AppLocalizationsTr::updateSuggestionConfirm() const { return "Güncelle"; }
std::string_view AppLocalizationsTr::updateSuggestionLater() const { return "Daha sonra"; }
std::string_view AppLocalizationsTr::updateRequiredTitle() const { return "Güncelleme gerekli"; }
// Equal to updateSuggestionConfirm at present, but each prompt reads its own text, so a change
// here leaves the suggestion's button as it is.
std::string_view AppLocalizationsTr::updateRequiredConfirm() const { return "Güncelle"; }

// The offered version comes first and the current one second, in the parameters and in the
// sentence alike. The compiler cannot catch a swap, as both are string_views.
std::string AppLocalizationsTr::updateSuggestionMessage(std::string_view offeredVersion,
                                                     std::string_view currentVersion) const {
  const std::string offered(offeredVersion);
  const std::string current(currentVersion);
  // The endings are on "Tilvesen'in" and "sürümü", so no number needs one: "2.1.0" and "2.0.3"
  // give "Tilvesen'in 2.1.0 sürümü yayında. Kullandığınız sürüm 2.0.3." An ending on the number
  // itself would depend on how its last digit is pronounced.
  return "Tilvesen'in " + offered + " sürümü yayında. Kullandığınız sürüm " + current + ". Şimdi güncellemek ister misiniz?";
}

std::string AppLocalizationsTr::updateRequiredMessage(std::string_view currentVersion) const {
  const std::string current(currentVersion);
  // The parentheses keep the number apart from the grammar of the sentence, so "1.4.0" can stand
  // there without an ending.
  return "Kullandığınız Tilvesen sürümü (" + current + ") artık desteklenmiyor. Tilvesen'i kullanmaya devam etmek için uygulamayı güncelleyin.";
}

}  // namespace tilvesen
