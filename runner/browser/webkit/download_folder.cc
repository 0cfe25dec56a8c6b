/*
 * Picks a download's path by creating the file, so that finding a free name and taking it are one
 * step. ReserveDownloadFile tries the plain name, then numbered ones, until MakeNew succeeds and
 * no companion exists.
 */
#include "browser/webkit/download_folder.h"

#include <errno.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "browser/webkit/download_name.h"

namespace tilvesen::browser {
namespace {

constexpr int kMaxAlternatives = 9999;

// 0 when made, else the errno.
int MakeNew(const std::string& path) {
  // O_EXCL makes the open fail with EEXIST if anything has the name, even a dangling link.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    return errno;
  }
  ::close(fd);
  return 0;
}

}  // namespace

std::string DownloadsFolder() {
  const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (folder != nullptr && folder[0] == '/') {
    return folder;
  }
  return std::string(g_get_home_dir()) + "/Downloads";
}

std::optional<std::string> ReserveDownloadFile(const std::string& folder,
                                               const std::string& safe_name,
                                               const std::string& companion_suffix) {
  if (g_mkdir_with_parents(folder.c_str(), 0755) != 0) {
    return std::nullopt;
  }
  for (int n = 0; n <= kMaxAlternatives; ++n) {
    const std::string name = n == 0 ? safe_name : NumberedDownloadName(safe_name, n);
    const std::string path = folder + "/" + name;
    int failed = MakeNew(path);
    struct stat companion {};
    if (failed == 0 && !companion_suffix.empty() &&
        ::lstat((path + companion_suffix).c_str(), &companion) == 0) {
      ::unlink(path.c_str());
      // A taken companion counts as a taken name, so the loop goes on to the next number.
      failed = EEXIST;
    }
    if (failed == 0) {
      return path;
    }
    // Other errors, such as a full disk or a missing permission, would not go away with another
    // number.
    if (failed != EEXIST) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace tilvesen::browser
