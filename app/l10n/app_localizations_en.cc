// The app's texts in English.
#include "l10n/app_localizations.h"

namespace tilvesen {

// Supplies the English wording of the app, chosen when a locale's language code is "en". Callers
// reach it through the AppLocalizations interface and so get the text of the chosen language from
// the same call. Plain texts come back as views of literals that outlive every caller, while the
// two update messages return strings of their own with the versions already inserted. Texts with
// braces are templates: nothing here fills them in, and their placeholders have to match those of
// the other languages.
std::string_view AppLocalizationsEn::unexpectedTitle() const { return "An unexpected error occurred"; }
std::string_view AppLocalizationsEn::unexpectedBody() const { return "Please try again. If the problem continues, close and reopen Tilvesen."; }
std::string_view AppLocalizationsEn::offlineTitle() const { return "No internet connection"; }
std::string_view AppLocalizationsEn::offlineBody() const { return "Turn on Wi-Fi or mobile data. The page will reload by itself when you are back online."; }
std::string_view AppLocalizationsEn::connectionLostTitle() const { return "Connection lost"; }
// Describes a drop in the middle of a load. Unlike offlineBody it promises no automatic reload and
// asks the reader to try again.
std::string_view AppLocalizationsEn::connectionLostBody() const { return "The internet connection dropped while the page was loading. Check your connection and try again."; }
std::string_view AppLocalizationsEn::hostLookupTitle() const { return "Can't reach Tilvesen"; }
// Speaks of an address that was not found, so the advice is to check the connection.
// cannotConnectBody, for a server that does not respond, advises waiting instead.
std::string_view AppLocalizationsEn::hostLookupBody() const { return "The server address could not be found. Check your internet connection and try again."; }
std::string_view AppLocalizationsEn::timeoutTitle() const { return "The connection timed out"; }
std::string_view AppLocalizationsEn::timeoutBody() const { return "The page took too long to respond. Please try again."; }
std::string_view AppLocalizationsEn::cannotConnectTitle() const { return "Can't connect to the server"; }
std::string_view AppLocalizationsEn::cannotConnectBody() const { return "Tilvesen is not responding right now. Try again in a little while."; }
std::string_view AppLocalizationsEn::secureConnectionTitle() const { return "Can't make a secure connection"; }
// The clock advice is there because certificate checks compare the validity dates with the
// device's own time; a device set years back can reject a valid certificate.
std::string_view AppLocalizationsEn::secureConnectionBody() const { return "The page was not opened because the connection could not be verified as secure. Check that your device's date and time are correct, then try again."; }
std::string_view AppLocalizationsEn::notFoundTitle() const { return "Page not found"; }
std::string_view AppLocalizationsEn::notFoundBody() const { return "The page you are looking for does not exist or has moved. You can go back to the home page."; }
std::string_view AppLocalizationsEn::serverErrorTitle() const { return "Something went wrong on the server"; }
std::string_view AppLocalizationsEn::serverErrorBody() const { return "The problem is on our side. Try again in a little while."; }
std::string_view AppLocalizationsEn::serverBusyTitle() const { return "The server is very busy right now"; }
std::string_view AppLocalizationsEn::serverBusyBody() const { return "Try again in a few minutes."; }
std::string_view AppLocalizationsEn::crashedTitle() const { return "The page closed unexpectedly"; }
std::string_view AppLocalizationsEn::crashedBody() const { return "You can reload the page."; }
std::string_view AppLocalizationsEn::webViewMissingTitle() const { return "Microsoft Edge WebView2 was not found"; }
// The steps are in the order in which the reader has to take them, and "download page" repeats the
// wording of openDownloadPageButton.
std::string_view AppLocalizationsEn::webViewMissingBody() const { return "Tilvesen needs the Microsoft Edge WebView2 Runtime. Open the download page, install it, then restart Tilvesen."; }
std::string_view AppLocalizationsEn::webViewOutdatedTitle() const { return "Android System WebView is out of date"; }
// "Open Play Store" is the exact label of openPlayStoreButton, so a change to one calls for the
// same change to the other.
std::string_view AppLocalizationsEn::webViewOutdatedBody() const { return "Tilvesen opens its pages with Android System WebView, and the version on this device is too old. Open Play Store, update the app it shows, then return to Tilvesen."; }
// The trailing space is needed: errorCode() appends the code directly, so "500" gives "Error code:
// 500", and without the space it would give "Error code:500".
std::string_view AppLocalizationsEn::errorCodePrefix() const { return "Error code: "; }
std::string_view AppLocalizationsEn::tryAgainButton() const { return "Try again"; }
std::string_view AppLocalizationsEn::goHomeButton() const { return "Go to home page"; }
std::string_view AppLocalizationsEn::openDownloadPageButton() const { return "Open download page"; }
std::string_view AppLocalizationsEn::openPlayStoreButton() const { return "Open Play Store"; }
std::string_view AppLocalizationsEn::loadingLabel() const { return "Tilvesen is loading"; }
std::string_view AppLocalizationsEn::connectionBackReloadingNotice() const { return "Internet connection is back. Reloading the page."; }
std::string_view AppLocalizationsEn::connectionBackNotice() const { return "Internet connection is back."; }
std::string_view AppLocalizationsEn::connectionLostNotice() const { return "Internet connection lost."; }
std::string_view AppLocalizationsEn::linkOpenFailedNotice() const { return "The link could not be opened."; }
std::string_view AppLocalizationsEn::findPlaceholder() const { return "Find in page"; }
// The label form avoids a singular and a plural version: "Matches: 1" and "Matches: 12" both read
// correctly. A count of zero has its own text in findNoMatches.
std::string_view AppLocalizationsEn::findMatchCount() const { return "Matches: {count}"; }
std::string_view AppLocalizationsEn::findNoMatches() const { return "No matches"; }
std::string_view AppLocalizationsEn::findPrevious() const { return "Previous match"; }
std::string_view AppLocalizationsEn::findNext() const { return "Next match"; }
std::string_view AppLocalizationsEn::findClose() const { return "Close"; }
// A template with two placeholders. With "report.pdf" and "Downloads" filled in it reads
// “report.pdf” was saved in the Downloads folder. The word "folder" is already in the text, so
// {folder} takes the bare name.
std::string_view AppLocalizationsEn::downloadSavedNotice() const { return "“{name}” was saved in the {folder} folder."; }
// Has {name} but no {folder}, since a download that failed has no saved file to point to.
std::string_view AppLocalizationsEn::downloadFailedNotice() const { return "“{name}” could not be downloaded."; }
std::string_view AppLocalizationsEn::signInSuccessTitle() const { return "Sign-in complete"; }
// Read in a browser tab and not in the app, which is why it sends the reader back to the app and
// says that the tab can be closed.
std::string_view AppLocalizationsEn::signInSuccessBody() const { return "You can go back to the Tilvesen app. You can close this tab."; }
std::string_view AppLocalizationsEn::signInFailureTitle() const { return "Sign-in could not be completed"; }
std::string_view AppLocalizationsEn::signInFailureBody() const { return "Go back to the Tilvesen app and try again."; }
std::string_view AppLocalizationsEn::updateSuggestionTitle() const { return "New version available"; }
std::string_view AppLocalizationsEn::updateSuggestionConfirm() const { return "Update"; }
// The way to put off a suggested update. The required update has no matching text, only a title
// and a confirm label.
std::string_view AppLocalizationsEn::updateSuggestionLater() const { return "Later"; }
std::string_view AppLocalizationsEn::updateRequiredTitle() const { return "Update required"; }
std::string_view AppLocalizationsEn::updateRequiredConfirm() const { return "Update"; }

std::string AppLocalizationsEn::updateSuggestionMessage(std::string_view offeredVersion,
                                                     std::string_view currentVersion) const {
  // The copies are needed because operator+ has no form that joins a literal and a string_view;
  // with a std::string on one side the chain below compiles.
  const std::string offered(offeredVersion);
  const std::string current(currentVersion);
  // For "2.1.0" offered and "2.0.3" in use: "Version 2.1.0 of Tilvesen is available. You are using
  // version 2.0.3. Would you like to update now?" The versions go in exactly as given, so they
  // should come without a leading "v" or "version".
  return "Version " + offered + " of Tilvesen is available. You are using version " + current + ". Would you like to update now?";
}

std::string AppLocalizationsEn::updateRequiredMessage(std::string_view currentVersion) const {
  const std::string current(currentVersion);
  // Names only the version in use, in parentheses: "1.4.0" gives "The version of Tilvesen you are
  // using (1.4.0) is no longer supported."
  return "The version of Tilvesen you are using (" + current + ") is no longer supported. Update the app to keep using Tilvesen.";
}

}  // namespace tilvesen
