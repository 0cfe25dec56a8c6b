#pragma once

#include <gtk/gtk.h>

#include <string>
#include <string_view>

namespace tilvesen {

class AppLocalizations;

// Stands in for any part of the interface that failed to build. It needs
// nothing from its surroundings: it draws its own white background and text,
// so no theme can change its look, and without texts it speaks Turkish.
class UnexpectedErrorView {
 public:
  static constexpr std::string_view kFallbackTitle = "Beklenmeyen bir hata oluştu";
  static constexpr std::string_view kFallbackBody = "Lütfen Tilvesen'i kapatıp yeniden açın.";
  static constexpr int kMargin = 24;
  static constexpr int kFontSize = 18;
  static constexpr uint32_t kTextColor = 0xFF0E1A3A;

  // Title, a line break and body: from `localizations` when there are any.
  static std::string text(const AppLocalizations* localizations);

  // A new view (a floating reference, shown) showing text(localizations) centred,
  // at least 24 px from every edge; a live region for screen readers.
  static GtkWidget* create(const AppLocalizations* localizations);

  // The text a view made by create() shows, or empty for another widget.
  static std::string shownText(GtkWidget* view);
};

}  // namespace tilvesen
