// The engine's spell checker (Enchant, with the system's hunspell dictionaries) for the app's
// language. The engine's checker serves the whole program, whichever context it is set on.
#pragma once

#include <webkit2/webkit2.h>

#include <optional>
#include <string>

namespace tilvesen::browser {

// The dictionary that checks `language` ("tr", "en" or "ar"), as Enchant names it; none for any
// other value.
std::optional<std::string> SpellCheckingDictionaryFor(const std::string& language);

// Checks the spelling of editable text with `dictionary`; with none, or with one that is not
// installed, checking is off. Never logs.
void CheckSpellingWith(WebKitWebContext* context, const std::optional<std::string>& dictionary);

}  // namespace tilvesen::browser
