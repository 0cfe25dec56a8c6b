// The preferences file as the app finds it on disk, whatever it holds: loading never fails, gives
// what a plain JSON reading of the file says, and a later save keeps the values that were read.
#include <glib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz_check.h"
#include "src/core/app_preferences.h"
#include "src/core/preferences_file.h"

namespace {

using tilvesen::AppPreferences;
using tilvesen::PreferencesFile;
using tilvesen::ThemePreference;

const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    gchar* made = g_dir_make_tmp("preferences-fuzz-XXXXXX", nullptr);
    FUZZ_CHECK(made != nullptr);
    std::filesystem::path path(made);
    g_free(made);
    return path;
  }();
  return folder;
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Expected {
  ThemePreference theme = ThemePreference::system;
  std::optional<std::string> lang;
  bool writable = true;  // the file is rewritten on the next save
};

int Depth(const nlohmann::json& value) {
  int deepest = 0;
  if (value.is_structured()) {
    for (const auto& item : value) {
      deepest = std::max(deepest, Depth(item));
    }
    return deepest + 1;
  }
  return 0;
}

Expected Read(const std::string& content) {
  Expected expected;
  if (content.empty()) {
    return expected;
  }
  const auto json = nlohmann::json::parse(content, nullptr, false);
  // Too deep to write back safely: read as unreadable, like a corrupt file.
  if (json.is_discarded() || Depth(json) > 64) {
    expected.writable = false;
    return expected;
  }
  if (!json.is_object()) {
    return expected;
  }
  const auto theme = json.find(AppPreferences::kThemeModeKey);
  const auto lang = json.find(AppPreferences::kLangKey);
  if ((theme != json.end() && !theme->is_string()) || (lang != json.end() && !lang->is_string())) {
    return expected;
  }
  if (theme != json.end()) {
    const auto name = theme->get<std::string>();
    expected.theme = name == "light" ? ThemePreference::light
                     : name == "dark" ? ThemePreference::dark
                                      : ThemePreference::system;
  }
  if (lang != json.end()) {
    expected.lang = lang->get<std::string>();
  }
  return expected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path file = Folder() / PreferencesFile::kFileName;
  const std::string content(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    FUZZ_CHECK(out.good());
  }
  auto preferences = AppPreferences::loadFrom(Folder());
  // The JSON reader takes a NUL byte for the end of its input, so the plain reading is only
  // compared for files without one.
  const bool compared = content.find('\0') == std::string::npos;
  const Expected expected = Read(content);
  if (compared) {
    FUZZ_CHECK(preferences->themeMode == expected.theme);
    FUZZ_CHECK(preferences->lang == expected.lang);
  }

  preferences->saveWebCacheVersion("fuzz-version");
  auto reloaded = AppPreferences::loadFrom(Folder());
  FUZZ_CHECK(reloaded->themeMode == preferences->themeMode);
  FUZZ_CHECK(reloaded->lang == preferences->lang);
  const bool saved = reloaded->webCacheVersion() == std::optional<std::string>("fuzz-version");
  // A file that was not read is not overwritten.
  FUZZ_CHECK(saved || ReadAll(file) == content);
  if (compared) {
    FUZZ_CHECK(saved == expected.writable);
  }
  return 0;
}
