/*
 * Picks three opaque colour stops at offsets 0, 0.5 and 1, darker ones for Brightness::dark than
 * otherwise.
 */
#include "src/presentation/robot_mascot/background_gradient.h"

namespace tilvesen {

BackgroundGradient BackgroundGradient::forBrightness(Brightness brightness) {
  if (brightness == Brightness::dark) {
    return {{{{0.0, 0xFF2F6F8C}, {0.5, 0xFF3E5C9C}, {1.0, 0xFF5A4FA0}}}};
  }
  return {{{{0.0, 0xFF7FC6D8}, {0.5, 0xFF8CAFDC}, {1.0, 0xFFA59DE2}}}};
}

}  // namespace tilvesen
