/*
 * Picks the interface language by reducing locale names to bare codes and matching those against
 * the supported list. Both sides of a match go through languageCodeOf(), so letter case, region
 * and withdrawn codes make no difference. A stored choice and a system locale both end in
 * resolveLanguage(), which supplies the fallback.
 */
#include "src/core/language.h"

#include <glib.h>

#include <array>
#include <utility>

#include "l10n/app_localizations.h"

namespace tilvesen {
namespace {

// Withdrawn ISO 639 codes and the codes that replaced them.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kDeprecatedCodes = {{
    {"in", "id"},
    {"iw", "he"},
    {"ji", "yi"},
    {"jw", "jv"},
    {"mo", "ro"},
    {"sh", "sr"},
}};

// Converts ASCII letters only, so the result does not depend on the process locale.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool namesNoLanguage(std::string_view locale) {
  // The code is already cut and in lower case: "C.UTF-8" arrives here as "c".
  const std::string code = languageCodeOf(locale);
  return code.empty() || code == "c" || code == "posix";
}

}  // namespace

std::string languageCodeOf(std::string_view locale) {
  // Without a separator this is npos, and substr then keeps the whole text.
  const size_t end = locale.find_first_of("_-.@");
  std::string code(locale.substr(0, end));
  for (char& c : code) {
    c = lower(c);
  }
  for (const auto& [old, current] : kDeprecatedCodes) {
    if (code == old) {
      return std::string(current);
    }
  }
  return code;
}

std::string resolveLanguage(std::optional<std::string_view> candidate) {
  if (candidate) {
    const std::string code = languageCodeOf(*candidate);
    for (std::string_view supported : AppLocalizationsDelegate::kSupportedLanguages) {
      if (languageCodeOf(supported) == code) {
        return std::string(supported);
      }
    }
  }
  return "tr";
}

std::string effectiveLanguage(const std::optional<std::string>& stored,
                              const std::optional<std::string>& system) {
  // A stored language that is not supported gives Turkish; the system's language is not tried in
  // that case.
  if (stored) {
    return resolveLanguage(*stored);
  }
  if (system) {
    return resolveLanguage(*system);
  }
  return resolveLanguage(std::nullopt);
}

std::optional<std::string> systemLanguageFrom(const char* const* names) {
  if (names == nullptr) {
    return std::nullopt;
  }
  for (; *names != nullptr; ++names) {
    if (!namesNoLanguage(*names)) {
      return std::string(*names);
    }
  }
  return std::nullopt;
}

std::optional<std::string> systemLanguage() { return systemLanguageFrom(g_get_language_names()); }

}  // namespace tilvesen
