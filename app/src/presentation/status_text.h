#pragma once

#include <string_view>

#include "src/home/load_error.h"

namespace tilvesen {

class AppLocalizations;

// What a status screen says about one kind of failure.
struct StatusText {
  std::string_view title;
  std::string_view body;

  bool operator==(const StatusText&) const = default;
};

// The title and body for `kind` in the language of `localizations`. Total over the kinds; the
// texts live as long as `localizations`.
StatusText statusText(const AppLocalizations& localizations, LoadErrorKind kind);

}  // namespace tilvesen
