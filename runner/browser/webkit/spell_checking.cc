#include "browser/webkit/spell_checking.h"

#include <array>
#include <string_view>
#include <utility>

namespace tilvesen::browser {
namespace {

// Debian's hunspell-tr, hunspell-en-us and hunspell-ar. Enchant falls back from a country's
// dictionary to the bare language's, never the other way, so each is named as installed.
constexpr std::array<std::pair<std::string_view, const char*>, 3> kDictionaries = {{
    {"tr", "tr_TR"},
    {"en", "en_US"},
    {"ar", "ar"},
}};

}  // namespace

std::optional<std::string> SpellCheckingDictionaryFor(const std::string& language) {
  for (const auto& [code, dictionary] : kDictionaries) {
    if (language == code) {
      return std::string(dictionary);
    }
  }
  return std::nullopt;
}

void CheckSpellingWith(WebKitWebContext* context, const std::optional<std::string>& dictionary) {
  bool loaded = false;
  if (dictionary) {
    const char* const languages[] = {dictionary->c_str(), nullptr};
    webkit_web_context_set_spell_checking_languages(context, languages);
    // The engine keeps only the dictionaries it could load, and says nothing of the others.
    const gchar* const* kept = webkit_web_context_get_spell_checking_languages(context);
    loaded = kept != nullptr && kept[0] != nullptr;
  }
  // Never on without a dictionary of ours: the engine would pick one from the desktop's locale.
  // Off, it marks nothing; the guesses it would still offer from the dictionary it holds are
  // taken out of the context menu (context_menu_filter.h).
  webkit_web_context_set_spell_checking_enabled(context, loaded ? TRUE : FALSE);
}

}  // namespace tilvesen::browser
