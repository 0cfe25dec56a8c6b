#include "engine/atomic_file.h"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <string>
#include <system_error>

namespace tilvesen::engine {
namespace {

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
  const std::filesystem::path path = folder / name;
  // GLib writes a temporary file beside the target, syncs it and renames it over the target; it
  // leaves syncing the folder to us.
  GError* error = nullptr;
  if (!g_file_set_contents_full(path.c_str(), text.data(), static_cast<gssize>(text.size()),
                                static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT |
                                                                   G_FILE_SET_CONTENTS_DURABLE),
                                0600, &error)) {
    std::string message = error->message;
    g_error_free(error);
    throw std::system_error(std::make_error_code(std::errc::io_error), message);
  }
  SyncFolder(folder);
}

}  // namespace tilvesen::engine
