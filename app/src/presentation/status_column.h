#pragma once

#include <gtk/gtk.h>

namespace tilvesen {

// Holds one child in a column centred horizontally and, while it fits, vertically: as wide as the
// space less the side margins, at most `maxWidth`, and kept `endMargin` from the top and bottom.
class StatusColumn {
 public:
  // A new column (a floating reference, shown) holding `child`.
  static GtkWidget* create(GtkWidget* child, int maxWidth, int sideMargin, int endMargin);
  // The child's width in a column `width` wide.
  static int childWidth(int width, int maxWidth, int sideMargin);
};

}  // namespace tilvesen
