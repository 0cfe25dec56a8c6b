/*
 * Keeps text preferences in one JSON object, read from disk on first use and held in memory from
 * then on. Reading a value looks only at that copy; setting one changes it and saves the whole
 * object. A save fills a temporary file and renames it over the old one, so a reader finds either
 * the old content or the new. Failed loads are thrown to the caller and tried again on the next
 * call.
 */
#include "src/preferences_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace tilvesen {
namespace {

[[noreturn]] void throwErrno(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Closes the descriptor and removes the temporary file unless released.
class TempFile {
 public:
  explicit TempFile(std::string pathTemplate) : _path(std::move(pathTemplate)) {
    // mkostemp writes the name it chose over the X's in _path, which from then on names the real
    // file.
    _fd = ::mkostemp(_path.data(), O_CLOEXEC);
    if (_fd < 0) {
      throwErrno("mkostemp");
    }
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    closeFd();
    if (!_kept) {
      ::unlink(_path.c_str());
    }
  }

  void writeAll(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
      ssize_t n = ::write(_fd, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) {
        continue;
      }
      if (n <= 0) {
        throwErrno("write");
      }
      // write may accept only part of the text, so the next round goes on after the bytes already
      // taken.
      done += static_cast<size_t>(n);
    }
  }

  void syncAndClose() {
    // The data is flushed before the rename; otherwise a crash could leave the final name on an
    // incomplete file.
    if (::fchmod(_fd, 0600) != 0 || ::fsync(_fd) != 0) {
      throwErrno("fsync");
    }
    if (::close(_fd) != 0) {
      // Cleared even though close failed: the number may already belong to another descriptor,
      // which the destructor would then close.
      _fd = -1;
      throwErrno("close");
    }
    _fd = -1;
  }

  void renameTo(const std::filesystem::path& target) {
    if (::rename(_path.c_str(), target.c_str()) != 0) {
      throwErrno("rename");
    }
    // The temporary name is gone after the rename, so the destructor has nothing to unlink.
    _kept = true;
  }

 private:
  void closeFd() {
    if (_fd >= 0) {
      ::close(_fd);
      _fd = -1;
    }
  }

  std::string _path;
  int _fd = -1;
  bool _kept = false;
};

void syncFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return;
  }
  // The rename is already visible; this only makes it durable sooner.
  (void)::fsync(fd);
  ::close(fd);
}

// Writing the file back recurses once per level, so a deeply nested file would overflow the stack
// on the next save. The store's own values are one level deep.
constexpr int kMaxNesting = 64;

// Counts open brackets outside strings and leaves the syntax to the parser. With a limit of 2,
// "[[[" fails at the third bracket, while "[][][]" passes because the depth falls back to 0 each
// time.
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
    // Only a file known to be absent counts as empty. If one that merely cannot be opened did too,
    // the next save would replace its content.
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
  std::error_code ec;
  std::filesystem::create_directories(_folder, ec);
  if (ec) {
    throw std::system_error(ec);
  }
  // Bytes that are not UTF-8 are replaced rather than failing every later write.
  const std::string text = _values->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // Made in the target's own folder, because rename cannot move a file to another filesystem.
  TempFile temp((_folder / ".shared_preferences.json.XXXXXX").string());
  temp.writeAll(text);
  temp.syncAndClose();
  temp.renameTo(_path);
  syncFolder(_folder);
}

}  // namespace tilvesen
