#include "engine/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

namespace tilvesen::engine {
namespace {

[[noreturn]] void ThrowErrno(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

// Closes the descriptor and removes the temporary file unless it was renamed into place.
class TempFile {
 public:
  explicit TempFile(std::string pathTemplate) : path_(std::move(pathTemplate)) {
    fd_ = ::mkostemp(path_.data(), O_CLOEXEC);
    if (fd_ < 0) {
      ThrowErrno("mkostemp");
    }
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
    if (!kept_) {
      ::unlink(path_.c_str());
    }
  }

  void WriteAll(std::string_view text) {
    size_t done = 0;
    while (done < text.size()) {
      ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) {
        continue;
      }
      if (n <= 0) {
        ThrowErrno("write");
      }
      done += static_cast<size_t>(n);
    }
  }

  void SyncAndClose() {
    if (::fchmod(fd_, 0600) != 0 || ::fsync(fd_) != 0) {
      ThrowErrno("fsync");
    }
    int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) {
      ThrowErrno("close");
    }
  }

  void RenameTo(const std::filesystem::path& target) {
    if (::rename(path_.c_str(), target.c_str()) != 0) {
      ThrowErrno("rename");
    }
    kept_ = true;
  }

 private:
  std::string path_;
  int fd_ = -1;
  bool kept_ = false;
};

void SyncFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return;
  }
  // The rename is already visible; this only makes it durable sooner.
  (void)::fsync(fd);
  ::close(fd);
}

}  // namespace

void ReplaceFileAtomically(const std::filesystem::path& folder, std::string_view name, std::string_view text) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    throw std::system_error(ec);
  }
  TempFile temp((folder / ("." + std::string(name) + ".XXXXXX")).string());
  temp.WriteAll(text);
  temp.SyncAndClose();
  temp.RenameTo(folder / name);
  SyncFolder(folder);
}

}  // namespace tilvesen::engine
