#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string_view>

#include "src/home/load_error.h"

namespace tilvesen {

class AppLocalizations;

// The full-window explanation of a failed page load or a failed browser: pictogram, title, body,
// the error's code and the one or two actions that make sense for its kind.
class StatusView {
 public:
  static constexpr int kMaxColumnWidth = 480;
  static constexpr int kSideMargin = 24;
  static constexpr int kEndMargin = 32;
  static constexpr int kPictogramSize = 72;
  static constexpr int kBodyFontSize = 18;

  // A new view (a floating reference, shown) for `error` in the language of `localizations`, which must
  // outlive it. The buttons run `onRetry`, `onGoHome` or `onOpenUpdatePage`; the view keeps its own
  // copies of them. The primary button takes the keyboard focus whenever the view is mapped.
  static GtkWidget* create(const LoadError& error, const AppLocalizations& localizations, std::function<void()> onRetry,
                           std::function<void()> onGoHome, std::function<void()> onOpenUpdatePage);

  // True for the kinds whose view also offers "go to home page".
  static bool offersGoHome(LoadErrorKind kind);
  // True when the primary button opens the browser's update page instead of retrying.
  static bool opensUpdatePage(LoadErrorKind kind);
  static std::string_view primaryLabel(const AppLocalizations& localizations, LoadErrorKind kind);
  // The column's width in a view `viewWidth` wide.
  static int columnWidth(int viewWidth);
};

}  // namespace tilvesen
