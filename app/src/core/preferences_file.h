#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tilvesen {

// The key-value store behind AppPreferences: all keys in one JSON object in
// one file. The first access reads the whole file; later reads come from the
// in-memory copy; every write updates that copy and then replaces the file
// atomically, so a crash never leaves a torn or empty file.
//
// Failures are thrown (std::exception) and handled by AppPreferences.
class PreferencesFile {
 public:
  static constexpr std::string_view kFileName = "shared_preferences.json";

  explicit PreferencesFile(std::filesystem::path folder);

  // The text stored under `key`, or absent when there is none.
  // Throws when the file cannot be read, is not valid JSON or is nested more
  // than 64 levels deep, and when the stored value is not text.
  std::optional<std::string> getString(std::string_view key);

  // Stores `value` under `key` and rewrites the file from the in-memory copy.
  // Throws when the file cannot be loaded or written; a value that reached the
  // in-memory copy stays there.
  void setString(std::string_view key, std::string_view value);

  const std::filesystem::path& path() const { return _path; }

 private:
  void _ensureLoaded();
  void _writeFile() const;

  std::filesystem::path _folder;
  std::filesystem::path _path;
  std::optional<nlohmann::json> _values;
};

}  // namespace tilvesen
