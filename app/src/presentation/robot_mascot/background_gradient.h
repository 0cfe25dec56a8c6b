#pragma once

#include <array>
#include <cstdint>

#include "src/core/app_theme.h"

namespace tilvesen {

// The loading screen's background: a linear gradient from the top centre to the bottom centre.
struct BackgroundGradient {
  struct Stop {
    double offset;
    uint32_t argb;
  };
  std::array<Stop, 3> stops;

  static BackgroundGradient forBrightness(Brightness brightness);
};

}  // namespace tilvesen
