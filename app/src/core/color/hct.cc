#include "src/core/color/hct.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "src/core/color/cam16.h"

namespace tilvesen::color {
namespace {

// Linear channels may overshoot by this much from rounding in the model.
constexpr double kGamutSlack = 0.01;

bool inGamut(const Vec3& linear) {
  for (double channel : linear) {
    if (!std::isfinite(channel) || channel < 0.0 || channel > 100.0 + kGamutSlack) {
      return false;
    }
  }
  return true;
}

// The colour with hue `hue`, chroma `chroma` and luminance `y`, found by
// bisecting on CAM16 lightness: at fixed hue and chroma, Y grows with J.
std::optional<Vec3> linearAtLuminance(double hue, double chroma, double y) {
  // Colourful tones near white can lie a little above the J of white.
  double low = 0.0;
  double high = 150.0;
  std::optional<Vec3> best;
  for (int i = 0; i < 48; ++i) {
    const double j = (low + high) / 2.0;
    const Vec3 xyz = Cam16::xyzFromJch(j, chroma, hue);
    if (!std::isfinite(xyz[1])) {
      return std::nullopt;
    }
    if (xyz[1] < y) {
      low = j;
    } else {
      high = j;
    }
    best = linearFromXyz(xyz);
    if (std::abs(xyz[1] - y) < 1e-9) {
      break;
    }
  }
  if (!best) {
    return std::nullopt;
  }
  const double reached = xyzFromLinear(*best)[1];
  if (std::abs(reached - y) > 1e-6 * std::max(1.0, y)) {
    return std::nullopt;
  }
  return best;
}

double hueDistance(double a, double b) {
  const double d = std::abs(a - b);
  return std::min(d, 360.0 - d);
}

// Near white and black no colour of luminance `y` may have this hue at all.
// The colours of that luminance form a convex polygon; seen from outside, its
// hues reach their extremes at corners, so the corner of nearest hue is the
// closest sRGB can come.
Vec3 nearestHueAtLuminance(double hue, double y) {
  constexpr double kWeights[3] = {0.2126, 0.7152, 0.0722};
  Vec3 best = {y, y, y};
  double bestDistance = 361.0;
  for (int free = 0; free < 3; ++free) {
    const int a = (free + 1) % 3;
    const int b = (free + 2) % 3;
    for (double va : {0.0, 100.0}) {
      for (double vb : {0.0, 100.0}) {
        const double v = (y - kWeights[a] * va - kWeights[b] * vb) / kWeights[free];
        if (v < 0.0 || v > 100.0) {
          continue;
        }
        Vec3 corner{};
        corner[free] = v;
        corner[a] = va;
        corner[b] = vb;
        const double distance = hueDistance(Cam16::fromXyz(xyzFromLinear(corner)).hue, hue);
        if (distance < bestDistance) {
          bestDistance = distance;
          best = corner;
        }
      }
    }
  }
  return best;
}

}  // namespace

Hct Hct::fromArgb(Argb argb) {
  const Cam16 cam = Cam16::fromArgb(argb);
  return Hct(cam.hue, cam.chroma, lstarFromArgb(argb));
}

Argb Hct::solve(double hue, double chroma, double tone) {
  if (chroma < 1e-4 || tone < 1e-4 || tone > 99.9999) {
    return argbFromLstar(tone);
  }
  hue = std::fmod(hue, 360.0);
  if (hue < 0) {
    hue += 360.0;
  }
  const double y = yFromLstar(tone);
  if (auto linear = linearAtLuminance(hue, chroma, y); linear && inGamut(*linear)) {
    return argbFromLinear(*linear);
  }
  // Out of gamut. Along this hue at this luminance sRGB holds one range of
  // chroma; near white and black it need not start at zero, because sRGB grey
  // is not CAM16's achromatic colour. Find the range's top below `chroma`:
  // step down to the first colour inside, then bisect up to the edge.
  constexpr int kSteps = 100;
  const double step = chroma / kSteps;
  std::optional<Vec3> inside;
  double low = 0.0;
  for (int i = kSteps - 1; i >= 0 && !inside; --i) {
    low = step * i;
    if (auto linear = linearAtLuminance(hue, low, y); linear && inGamut(*linear)) {
      inside = linear;
    }
  }
  if (!inside) {
    return argbFromLinear(nearestHueAtLuminance(hue, y));
  }
  double high = low + step;
  Vec3 best = *inside;
  for (int i = 0; i < 40; ++i) {
    const double middle = (low + high) / 2.0;
    auto linear = linearAtLuminance(hue, middle, y);
    if (linear && inGamut(*linear)) {
      best = *linear;
      low = middle;
    } else {
      high = middle;
    }
  }
  return argbFromLinear(best);
}

}  // namespace tilvesen::color
