#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "src/core/theme_preference.h"

namespace tilvesen {

class PreferencesFile;

// The three values that survive a restart. No operation fails towards its
// caller: loading falls back to defaults, reads to absent, and writes swallow
// every failure. Saves complete before they return.
class AppPreferences {
 public:
  static constexpr std::string_view kThemeModeKey = "theme_mode";
  static constexpr std::string_view kLangKey = "page_lang";
  static constexpr std::string_view kWebCacheVersionKey = "web_cache_version";
  static constexpr std::string_view kCompanyName = "Tessaro";
  static constexpr std::string_view kProductName = "Tilvesen";

  // The preferences of the per-user support folder, created when missing.
  static std::unique_ptr<AppPreferences> load();
  // The preferences kept in `folder` (tests and other locations).
  static std::unique_ptr<AppPreferences> loadFrom(std::filesystem::path folder);

  AppPreferences(const AppPreferences&) = delete;
  AppPreferences& operator=(const AppPreferences&) = delete;
  ~AppPreferences();

  // Callers assign these before asking for the matching save.
  ThemePreference themeMode = ThemePreference::system;
  std::optional<std::string> lang;

  void saveTheme(ThemePreference preference);
  void saveLang(std::string_view code);
  void saveWebCacheVersion(std::string_view version);
  std::optional<std::string> webCacheVersion();

 private:
  explicit AppPreferences(std::unique_ptr<PreferencesFile> store);

  void _safely(const std::function<void()>& action) noexcept;
  std::optional<std::string> _read(const std::function<std::optional<std::string>()>& action) noexcept;

  std::unique_ptr<PreferencesFile> _store;
};

// Cleans one folder name: the characters < > : " / \ | ? * become "_",
// trailing white space is trimmed, trailing dots are removed, and the result is
// cut to 255 characters. An empty result is absent.
std::optional<std::string> cleanFolderName(std::string_view name);

// The support folder below `dataDir`: company then product, each cleaned; an
// absent company leaves only the product, an absent product is replaced by
// `programStem`.
std::filesystem::path supportFolder(const std::filesystem::path& dataDir, std::string_view company,
                                    std::string_view product, std::string_view programStem);

}  // namespace tilvesen
