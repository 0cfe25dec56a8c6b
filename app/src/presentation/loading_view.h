#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "engine/task.h"
#include "src/core/app_theme.h"

namespace tilvesen {

class AppLocalizations;

// The branded loading screen: the background gradient, the robot mascot and a spinner. Screen
// readers see one node, the localized loading label, announced when the view appears; the
// mascot and the spinner are the view's own internal children, listed to no one.
class LoadingView {
 public:
  static constexpr const char* kLogoAsset = "assets/icon/splash_logo.png";
  static constexpr double kMaxMascotWidth = 330;
  // The mascot keeps this far from the top and bottom edges (plus the bottom inset).
  static constexpr double kMascotEdgeGap = 92;
  // The spinner's bottom edge stands this far above the bottom (plus the bottom inset).
  static constexpr int kSpinnerGap = 40;
  static constexpr int kSpinnerSize = 36;

  // A new view (a floating reference, shown) in the looks of `brightness`, labelled in the language of
  // `localizations` (which must outlive it). `onWave` runs once, when the mascot first waves.
  static GtkWidget* create(Brightness brightness, const AppLocalizations& localizations, std::function<void()> onWave);
  // Follows a change of theme or language without restarting the mascot.
  static void update(GtkWidget* view, Brightness brightness, const AppLocalizations& localizations);

  // The mascot's width in a view of `maxWidth` x `maxHeight` with a bottom inset `bottomInset`.
  static double mascotWidth(double maxWidth, double maxHeight, double bottomInset = 0);

  // Completes when the logo at `path` is decoded or has failed to load; never throws.
  static engine::Task<void> precacheLogo(std::string path);
  // The decoded logo, or nullptr when it is not (yet) decoded.
  static GdkPixbuf* cachedLogo();
  // Lets go of the decoded logo once no loading view will be made again (the splash is over).
  static void releaseLogo();
};

}  // namespace tilvesen
