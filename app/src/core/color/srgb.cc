/*
 * Moves colours between packed 8-bit sRGB, linear light, XYZ and L*, the base on which the CAM16
 * and tone code stands. Values stay unrounded doubles until argbFromLinear packs them, so clipping
 * and rounding happen there alone.
 */
#include "src/core/color/srgb.h"

#include <algorithm>
#include <cmath>

namespace tilvesen::color {
namespace {

// CIE constants for L*: epsilon = 216/24389, kappa = 24389/27.
constexpr double kEpsilon = 216.0 / 24389.0;
constexpr double kKappa = 24389.0 / 27.0;

// Bytes 0 to 10 fall on the straight segment and 11 upwards on the power curve; 255 gives 100.
double linearChannel(int value) {
  const double v = value / 255.0;
  const double linear = v <= 0.040449936 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  return linear * 100.0;
}

// Negative input takes the straight branch, so pow never sees it, and the clamp then turns it into
// 0. Slight overshoot such as 100.01 ends at 255.
int encodedChannel(double linear) {
  const double v = linear / 100.0;
  const double encoded = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
  return std::clamp(static_cast<int>(std::floor(encoded * 255.0 + 0.5)), 0, 255);
}

Vec3 multiply(const double (&m)[3][3], const Vec3& v) {
  return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
          m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// sRGB primaries with the D65 white point.
constexpr double kLinearToXyz[3][3] = {
    {0.41233895, 0.35762064, 0.18051042},
    {0.2126, 0.7152, 0.0722},
    {0.01932141, 0.11916382, 0.95034478},
};
constexpr double kXyzToLinear[3][3] = {
    {3.2413774792388685, -1.5376652402851851, -0.49885366846268053},
    {-0.9691452513005321, 1.8758853451067872, 0.04156585616912061},
    {0.05562093689691305, -0.20395524564742123, 1.0571799111220335},
};

}  // namespace

Vec3 linearFromArgb(Argb argb) {
  return {linearChannel((argb >> 16) & 0xFF), linearChannel((argb >> 8) & 0xFF), linearChannel(argb & 0xFF)};
}

Argb argbFromLinear(const Vec3& linear) {
  const auto r = static_cast<Argb>(encodedChannel(linear[0]));
  const auto g = static_cast<Argb>(encodedChannel(linear[1]));
  const auto b = static_cast<Argb>(encodedChannel(linear[2]));
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

Vec3 xyzFromLinear(const Vec3& linear) { return multiply(kLinearToXyz, linear); }

Vec3 linearFromXyz(const Vec3& xyz) { return multiply(kXyzToLinear, xyz); }

double yFromLstar(double lstar) {
  const double ft = (lstar + 16.0) / 116.0;
  const double ft3 = ft * ft * ft;
  // The switch from cube to straight line falls at L* 8, where both give the same Y.
  return 100.0 * (ft3 > kEpsilon ? ft3 : (116.0 * ft - 16.0) / kKappa);
}

double lstarFromY(double y) {
  const double t = y / 100.0;
  const double f = t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0;
  return 116.0 * f - 16.0;
}

double lstarFromArgb(Argb argb) { return lstarFromY(xyzFromLinear(linearFromArgb(argb))[1]); }

Argb argbFromLstar(double lstar) {
  const double y = yFromLstar(lstar);
  // The luminance weights sum to 1, so equal channels of y have luminance y: L* 50 gives 18.42 per
  // channel, which packs to 0xFF777777.
  return argbFromLinear({y, y, y});
}

}  // namespace tilvesen::color
