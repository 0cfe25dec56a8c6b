#include "src/core/preferences_file.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/atomic_file.h"

namespace tilvesen {
namespace {

// Writing the file back recurses once per level, so a deeply nested file would overflow the stack
// on the next save. The store's own values are one level deep.
constexpr int kMaxNesting = 64;

bool nestedWithin(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) {
        return false;
      }
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

}  // namespace

PreferencesFile::PreferencesFile(std::filesystem::path folder)
    : _folder(std::move(folder)), _path(_folder / kFileName) {}

void PreferencesFile::_ensureLoaded() {
  if (_values) {
    return;
  }
  std::ifstream in(_path, std::ios::binary);
  if (!in) {
    std::error_code ec;
    if (!std::filesystem::exists(_path, ec) && !ec) {
      _values = nlohmann::json::object();
      return;
    }
    throw std::runtime_error("preferences file cannot be read");
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    throw std::runtime_error("preferences file cannot be read");
  }
  const std::string content = text.str();
  if (content.empty()) {
    _values = nlohmann::json::object();
    return;
  }
  // Invalid JSON throws here, so the file is neither used nor overwritten.
  if (!nestedWithin(content, kMaxNesting)) {
    throw std::runtime_error("preferences file is nested too deeply");
  }
  nlohmann::json parsed = nlohmann::json::parse(content);
  _values = parsed.is_object() ? std::move(parsed) : nlohmann::json::object();
}

std::optional<std::string> PreferencesFile::getString(std::string_view key) {
  _ensureLoaded();
  auto it = _values->find(key);
  if (it == _values->end()) {
    return std::nullopt;
  }
  if (!it->is_string()) {
    throw std::runtime_error("preference value is not text");
  }
  return it->get<std::string>();
}

void PreferencesFile::setString(std::string_view key, std::string_view value) {
  _ensureLoaded();
  (*_values)[std::string(key)] = std::string(value);
  _writeFile();
}

void PreferencesFile::_writeFile() const {
  // Bytes that are not UTF-8 are replaced rather than failing every later write.
  const std::string text = _values->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  engine::ReplaceFileAtomically(_folder, kFileName, text);
}

}  // namespace tilvesen
