// Names for files the browser saves in the downloads folder. A suggested name comes from the
// server or the page, so it is cut down to a plain, visible file name that cannot reach outside
// the folder.
#pragma once

#include <string>
#include <string_view>

namespace tilvesen::browser {

// The longest name given, in bytes, leaving room for a " (n)" within the file system's 255.
inline constexpr std::size_t kMaxDownloadNameBytes = 200;

// `suggested` without folders, control and direction characters, leading dots and invalid
// UTF-8, cut to kMaxDownloadNameBytes keeping its extension; when nothing is left, "download"
// with the extension of `mime_type` if it is a known one.
std::string SafeDownloadName(std::string_view suggested, std::string_view mime_type);

// The name for a download of `uri`. For data: and blob: addresses the engine makes its suggestion
// from the address's text when the page named no file; that gives way to the type's name.
std::string DownloadNameFor(std::string_view uri, std::string_view suggested,
                            std::string_view mime_type);

// The n-th alternative to a taken `name` (n >= 1): "report (2).pdf".
std::string NumberedDownloadName(std::string_view name, int n);

}  // namespace tilvesen::browser
