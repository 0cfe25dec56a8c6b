#pragma once

#include <filesystem>
#include <string_view>

namespace tilvesen::engine {

// Replaces the file `name` in `folder` (created when missing) with `text`: the bytes go to a
// temporary file beside it, are flushed to disk and renamed over the old file, so a reader or a
// crash sees the old content or the new one, never a torn or empty file. The file is readable by
// its owner only. Throws std::system_error on failure; the old file then stays as it was.
void ReplaceFileAtomically(const std::filesystem::path& folder, std::string_view name, std::string_view text);

}  // namespace tilvesen::engine
