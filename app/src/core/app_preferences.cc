/*
 * Keeps the theme, the language and a web cache version as strings in a PreferencesFile, in a
 * per-user folder named after company and product. load works out the folder; loadFrom creates it
 * and fills themeMode and lang once. The save methods write to the store only and leave those two
 * fields as they are. Exceptions from reading or writing a value stop here, so callers see
 * defaults or empty results instead.
 */
#include "src/core/app_preferences.h"

#include <glib.h>

#include <system_error>

#include "src/core/preferences_file.h"

namespace tilvesen {
namespace {

constexpr size_t kMaxNameLength = 255;

bool isTrailingSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Cuts `text` to at most `count` UTF-8 characters without splitting one.
std::string cutCharacters(std::string text, size_t count) {
  size_t seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // Bytes of the form 10xxxxxx continue a character, so only first bytes are counted and a cut
    // always falls between characters.
    if ((byte & 0xC0) == 0x80) {
      continue;
    }
    if (seen == count) {
      text.resize(i);
      return text;
    }
    ++seen;
  }
  return text;
}

std::string programStem() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Falls back to a fixed name when the link cannot be read, so the stem is never empty.
  if (ec || exe.stem().empty()) {
    return "tilvesen";
  }
  return exe.stem().string();
}

}  // namespace

// Makes a name usable as one path component: "a/b" becomes "a_b", and ".." ends up empty and gives
// nullopt.
std::optional<std::string> cleanFolderName(std::string_view name) {
  std::string cleaned(name);
  for (char& c : cleaned) {
    switch (c) {
      case '<':
      case '>':
      case ':':
      case '"':
      case '/':
      case '\\':
      case '|':
      case '?':
      case '*':
        c = '_';
        break;
      default:
        break;
    }
  }
  // Spaces go before dots, so "Acme. " is reduced to "Acme".
  while (!cleaned.empty() && isTrailingSpace(cleaned.back())) {
    cleaned.pop_back();
  }
  while (!cleaned.empty() && cleaned.back() == '.') {
    cleaned.pop_back();
  }
  cleaned = cutCharacters(std::move(cleaned), kMaxNameLength);
  if (cleaned.empty()) {
    return std::nullopt;
  }
  return cleaned;
}

std::filesystem::path supportFolder(const std::filesystem::path& dataDir, std::string_view company,
                                    std::string_view product, std::string_view stem) {
  std::filesystem::path folder = dataDir;
  // A company that cleans to nothing just drops its level, while the product falls back to the
  // stem, so the result is always a subfolder of its own.
  if (auto cleanedCompany = cleanFolderName(company)) {
    folder /= *cleanedCompany;
  }
  auto cleanedProduct = cleanFolderName(product);
  folder /= cleanedProduct ? *cleanedProduct : std::string(stem);
  return folder;
}

std::unique_ptr<AppPreferences> AppPreferences::load() {
  return loadFrom(supportFolder(g_get_user_data_dir(), kCompanyName, kProductName, programStem()));
}

std::unique_ptr<AppPreferences> AppPreferences::loadFrom(std::filesystem::path folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);  // a failure shows up as failed writes
  std::unique_ptr<AppPreferences> preferences(
      new AppPreferences(std::make_unique<PreferencesFile>(std::move(folder))));
  // Both values are read before either is assigned, and a failure in one resets both. A missing or
  // unknown theme name alone means system and leaves the language intact.
  try {
    auto theme = preferences->_store->getString(kThemeModeKey);
    auto lang = preferences->_store->getString(kLangKey);
    preferences->themeMode = theme ? themePreferenceFromName(*theme).value_or(ThemePreference::system)
                                   : ThemePreference::system;
    preferences->lang = std::move(lang);
  } catch (...) {
    preferences->themeMode = ThemePreference::system;
    preferences->lang.reset();
  }
  return preferences;
}

AppPreferences::AppPreferences(std::unique_ptr<PreferencesFile> store) : _store(std::move(store)) {}

AppPreferences::~AppPreferences() = default;

void AppPreferences::saveTheme(ThemePreference preference) {
  _safely([&] { _store->setString(kThemeModeKey, themePreferenceName(preference)); });
}

void AppPreferences::saveLang(std::string_view code) {
  _safely([&] { _store->setString(kLangKey, code); });
}

void AppPreferences::saveWebCacheVersion(std::string_view version) {
  _safely([&] { _store->setString(kWebCacheVersionKey, version); });
}

std::optional<std::string> AppPreferences::webCacheVersion() {
  return _read([&] { return _store->getString(kWebCacheVersionKey); });
}

void AppPreferences::_safely(const std::function<void()>& action) noexcept {
  try {
    action();
  } catch (...) {
    // A failed write never reaches the caller; the next start reads the last
    // value that was saved.
  }
}

std::optional<std::string> AppPreferences::_read(
    const std::function<std::optional<std::string>()>& action) noexcept {
  try {
    return action();
  } catch (...) {
    // To the caller, a failed read looks the same as a value that was never saved.
    return std::nullopt;
  }
}

}  // namespace tilvesen
