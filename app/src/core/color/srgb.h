#pragma once

#include <array>
#include <cstdint>

namespace tilvesen::color {

using Argb = uint32_t;
// Linear-light sRGB or CIE XYZ, each channel on a 0 to 100 scale.
using Vec3 = std::array<double, 3>;

Vec3 linearFromArgb(Argb argb);
// Rounds and clamps each channel to 8 bits; alpha is opaque.
Argb argbFromLinear(const Vec3& linear);

Vec3 xyzFromLinear(const Vec3& linear);
Vec3 linearFromXyz(const Vec3& xyz);

// CIE L* (0 to 100) and relative luminance Y (0 to 100).
double yFromLstar(double lstar);
double lstarFromY(double y);
double lstarFromArgb(Argb argb);
Argb argbFromLstar(double lstar);

}  // namespace tilvesen::color
