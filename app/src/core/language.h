#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tilvesen {

// The language code of a locale ("en" for "en-GB", "tr" for "tr_TR.UTF-8"),
// in lower case, with deprecated codes in their current form ("iw" is "he").
std::string languageCodeOf(std::string_view locale);

// The supported language for a candidate locale: the first of "ar", "en" and
// "tr" whose language code is the candidate's; Turkish when none is, or when
// there is no candidate.
std::string resolveLanguage(std::optional<std::string_view> candidate);

// The language in force: the stored one when there is one, else the system's.
std::string effectiveLanguage(const std::optional<std::string>& stored,
                              const std::optional<std::string>& system);

// The user's preferred locale from a list ordered by preference, as GLib
// builds it from LANGUAGE, LC_ALL, LC_MESSAGES and LANG; "C" and "POSIX"
// name no language.
std::optional<std::string> systemLanguageFrom(const char* const* names);

// The user's preferred locale as desktop programs read it.
std::optional<std::string> systemLanguage();

}  // namespace tilvesen
