/*
 * Picks the set of texts that matches a locale's language code, from three constant objects that
 * live as long as the program, so callers never own or free what they get. findAppLocalizations
 * does the matching; lookupAppLocalizations turns its null into an exception, and isSupported
 * turns it into false.
 */
#include "l10n/app_localizations.h"

#include "src/core/language.h"

namespace tilvesen {
namespace {

const AppLocalizationsTr kTurkish;
const AppLocalizationsEn kEnglish;
const AppLocalizationsAr kArabic;

std::string unsupportedMessage(std::string_view locale) {
  return "AppLocalizations.delegate failed to load unsupported locale \"" + std::string(locale) +
         "\". This is likely an issue with the localizations generation tool. Please file an issue on GitHub "
         "with a reproducible sample app and the gen-l10n configuration that was used.";
}

}  // namespace

UnsupportedLocaleError::UnsupportedLocaleError(std::string_view locale)
    : std::invalid_argument(unsupportedMessage(locale)) {}

const AppLocalizations* findAppLocalizations(std::string_view locale) noexcept {
  const std::string code = languageCodeOf(locale);
  if (code == "ar") {
    return &kArabic;
  }
  if (code == "en") {
    return &kEnglish;
  }
  if (code == "tr") {
    return &kTurkish;
  }
  return nullptr;
}

const AppLocalizations& lookupAppLocalizations(std::string_view locale) {
  if (const AppLocalizations* found = findAppLocalizations(locale)) {
    return *found;
  }
  // The error gets the whole locale as passed, so its message quotes "de_DE" and not just a
  // language code.
  throw UnsupportedLocaleError(locale);
}

bool AppLocalizationsDelegate::isSupported(std::string_view locale) noexcept {
  return findAppLocalizations(locale) != nullptr;
}

}  // namespace tilvesen
