#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace tilvesen {

// Every plain text of the app, one member each. Texts with values inserted
// are the member functions below the list.
#define TILVESEN_APP_TEXTS(X) \
  /* The fallback view of an interface element that failed to build. */ \
  X(unexpectedTitle) \
  X(unexpectedBody) \
  /* Status screens: title and body per kind of load error. */ \
  X(offlineTitle) \
  X(offlineBody) \
  X(connectionLostTitle) \
  X(connectionLostBody) \
  X(hostLookupTitle) \
  X(hostLookupBody) \
  X(timeoutTitle) \
  X(timeoutBody) \
  X(cannotConnectTitle) \
  X(cannotConnectBody) \
  X(secureConnectionTitle) \
  X(secureConnectionBody) \
  X(notFoundTitle) \
  X(notFoundBody) \
  X(serverErrorTitle) \
  X(serverErrorBody) \
  X(serverBusyTitle) \
  X(serverBusyBody) \
  X(crashedTitle) \
  X(crashedBody) \
  X(webViewMissingTitle) \
  X(webViewMissingBody) \
  X(webViewOutdatedTitle) \
  X(webViewOutdatedBody) \
  /* Status screens: the code line, the buttons and the loading view. */ \
  X(errorCodePrefix) \
  X(tryAgainButton) \
  X(goHomeButton) \
  X(openDownloadPageButton) \
  X(openPlayStoreButton) \
  X(loadingLabel) \
  /* Home screen announcements and notices. */ \
  X(connectionBackReloadingNotice) \
  X(connectionBackNotice) \
  X(connectionLostNotice) \
  X(linkOpenFailedNotice) \
  /* The find bar over the page; findMatchCount holds {count}. */ \
  X(findPlaceholder) \
  X(findMatchCount) \
  X(findNoMatches) \
  X(findPrevious) \
  X(findNext) \
  X(findClose) \
  /* A download's end; {name} is the file, {folder} its folder. */ \
  X(downloadSavedNotice) \
  X(downloadFailedNotice) \
  /* The page the sign-in receiver shows in the browser. */ \
  X(signInSuccessTitle) \
  X(signInSuccessBody) \
  X(signInFailureTitle) \
  X(signInFailureBody) \
  /* Update prompts. */ \
  X(updateSuggestionTitle) \
  X(updateSuggestionConfirm) \
  X(updateSuggestionLater) \
  X(updateRequiredTitle) \
  X(updateRequiredConfirm)

// The set of all texts of the app in one language. Use sites that need to
// know the language ask `languageCode()` or test the concrete class.
class AppLocalizations {
 public:
  virtual ~AppLocalizations() = default;

  // "tr", "en" or "ar".
  virtual std::string_view languageCode() const = 0;

  // The same in every language.
  std::string_view appTitle() const { return "Tilvesen"; }

#define TILVESEN_DECLARE_TEXT(name) virtual std::string_view name() const = 0;
  TILVESEN_APP_TEXTS(TILVESEN_DECLARE_TEXT)
#undef TILVESEN_DECLARE_TEXT

  // The status screens' code line: the prefix followed by the code.
  std::string errorCode(std::string_view code) const { return std::string(errorCodePrefix()) + std::string(code); }

  virtual std::string updateSuggestionMessage(std::string_view offeredVersion,
                                              std::string_view currentVersion) const = 0;
  virtual std::string updateRequiredMessage(std::string_view currentVersion) const = 0;
};

#define TILVESEN_OVERRIDE_TEXT(name) std::string_view name() const override;
#define TILVESEN_DECLARE_LANGUAGE(Class, code)                                                      \
  class Class final : public AppLocalizations {                                                      \
   public:                                                                                           \
    std::string_view languageCode() const override { return code; }                                  \
    TILVESEN_APP_TEXTS(TILVESEN_OVERRIDE_TEXT)                                                       \
    std::string updateSuggestionMessage(std::string_view offeredVersion,                             \
                                        std::string_view currentVersion) const override;             \
    std::string updateRequiredMessage(std::string_view currentVersion) const override;               \
  };

TILVESEN_DECLARE_LANGUAGE(AppLocalizationsTr, "tr")
TILVESEN_DECLARE_LANGUAGE(AppLocalizationsEn, "en")
TILVESEN_DECLARE_LANGUAGE(AppLocalizationsAr, "ar")

#undef TILVESEN_DECLARE_LANGUAGE
#undef TILVESEN_OVERRIDE_TEXT

// Thrown by lookupAppLocalizations for a language without texts.
class UnsupportedLocaleError : public std::invalid_argument {
 public:
  explicit UnsupportedLocaleError(std::string_view locale);
};

// The texts for a locale such as "tr_TR", "en-GB" or "ar_EG.UTF-8"; only its
// language code counts. Throws UnsupportedLocaleError for any language other
// than "ar", "en" and "tr".
const AppLocalizations& lookupAppLocalizations(std::string_view locale);

// The same without throwing: null for an unsupported language.
const AppLocalizations* findAppLocalizations(std::string_view locale) noexcept;

// Tells the root which languages have texts and hands out their sets.
class AppLocalizationsDelegate {
 public:
  // "ar", "en", "tr", in the order in which they are matched.
  static constexpr std::string_view kSupportedLanguages[] = {"ar", "en", "tr"};

  static bool isSupported(std::string_view locale) noexcept;
  // Available at once; throws like lookupAppLocalizations.
  static const AppLocalizations& load(std::string_view locale) { return lookupAppLocalizations(locale); }
  // The sets of texts never change.
  static bool shouldReload() noexcept { return false; }
};

}  // namespace tilvesen
