/*
 * Converts a colour from XYZ to CAM16 hue, chroma and lightness J, and back again. Both directions
 * read one shared set of viewing constants, built on first use. The forward path mixes XYZ into
 * cone responses, scales and compresses them, then combines them into two opponent values and an
 * achromatic response. The way back undoes those steps in reverse order, so a constant or formula
 * changed in one direction must be changed in the other.
 */
#include "src/core/color/cam16.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tilvesen::color {
namespace {

constexpr double kToCone[3][3] = {
    {0.401288, 0.650173, -0.051461},
    {-0.250268, 1.204414, 0.045854},
    {-0.002079, 0.048952, 0.953127},
};
// Inverse of kToCone, rounded, so a round trip is close but not bit-exact.
constexpr double kFromCone[3][3] = {
    {1.8620678, -1.0112547, 0.14918678},
    {0.38752654, 0.62144744, -0.00897398},
    {-0.01584150, -0.03412294, 1.0499644},
};

Vec3 multiply(const double (&m)[3][3], const Vec3& v) {
  return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
          m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

double degrees(double radians) { return radians * 180.0 / std::numbers::pi; }
double radians(double deg) { return deg * std::numbers::pi / 180.0; }

// The quantities that depend only on the viewing conditions.
struct Viewing {
  Vec3 discount{};  // per-cone degree of adaptation factor
  double fl = 0;    // luminance-level adaptation factor
  double n = 0;     // background relative luminance
  // Multiplied by c it forms the exponent of J; 1.48 + sqrt(n) is about 1.909 here.
  double z = 0;
  double nbb = 0;
  double c = 0;   // surround impact
  double nc = 0;  // chromatic induction
  double aw = 0;  // achromatic response of white

  static const Viewing& standard() {
    static const Viewing viewing = make();
    return viewing;
  }

  // Works on the magnitude and puts the sign back, since pow of a negative base with a fractional
  // exponent is NaN. The result stays below 400 in magnitude.
  double compress(double cone) const {
    const double f = std::pow(fl * std::abs(cone) / 100.0, 0.42);
    return std::copysign(400.0 * f / (f + 27.13), cone);
  }

  // Inverse of compress, solved for the cone value. The max keeps the base of pow from going
  // negative when the magnitude passes 400, which compress cannot produce.
  double expand(double adapted) const {
    const double base = std::max(0.0, 27.13 * std::abs(adapted) / (400.0 - std::abs(adapted)));
    return std::copysign(100.0 / fl * std::pow(base, 1.0 / 0.42), adapted);
  }

  double chromaFactor() const { return std::pow(1.64 - std::pow(0.29, n), 0.73); }

 private:
  static Viewing make() {
    const Vec3 white = {95.047, 100.0, 108.883};
    // L* 50 gives Y of about 18.42, hence an adapting luminance of about 11.73 and n of about
    // 0.184.
    const double backgroundY = yFromLstar(50.0);
    const double adaptingLuminance = 200.0 / std::numbers::pi * backgroundY / 100.0;
    const double surroundF = 1.0;  // average surround

    Viewing v;
    v.c = 0.69;
    v.nc = surroundF;
    const double degree = std::clamp(
        surroundF * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0)), 0.0, 1.0);
    const Vec3 coneWhite = multiply(kToCone, white);
    for (int i = 0; i < 3; ++i) {
      v.discount[i] = degree * (100.0 / coneWhite[i]) + 1.0 - degree;
    }
    const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
    const double k4 = k * k * k * k;
    const double k4f = 1.0 - k4;
    v.fl = k4 * adaptingLuminance + 0.1 * k4f * k4f * std::cbrt(5.0 * adaptingLuminance);
    v.n = backgroundY / white[1];
    v.z = 1.48 + std::sqrt(v.n);
    v.nbb = 0.725 / std::pow(v.n, 0.2);
    Vec3 adaptedWhite{};
    for (int i = 0; i < 3; ++i) {
      adaptedWhite[i] = v.compress(v.discount[i] * coneWhite[i]);
    }
    // Same weights as p2 in fromXyz, times nbb, so the white point itself comes out at J = 100.
    v.aw = (2.0 * adaptedWhite[0] + adaptedWhite[1] + 0.05 * adaptedWhite[2]) * v.nbb;
    return v;
  }
};

double eccentricity(double hueRadians) { return 0.25 * (std::cos(hueRadians + 2.0) + 3.8); }

}  // namespace

Cam16 Cam16::fromXyz(const Vec3& xyz) {
  const Viewing& v = Viewing::standard();
  const Vec3 cone = multiply(kToCone, xyz);
  Vec3 adapted{};
  for (int i = 0; i < 3; ++i) {
    adapted[i] = v.compress(v.discount[i] * cone[i]);
  }
  const double a = (11.0 * adapted[0] - 12.0 * adapted[1] + adapted[2]) / 11.0;
  const double b = (adapted[0] + adapted[1] - 2.0 * adapted[2]) / 9.0;
  const double u = (20.0 * adapted[0] + 20.0 * adapted[1] + 21.0 * adapted[2]) / 20.0;
  const double p2 = (40.0 * adapted[0] + 20.0 * adapted[1] + adapted[2]) / 20.0;

  // atan2 yields -180 to 180 degrees, so a negative hue moves up a turn: -90 becomes 270.
  double hue = degrees(std::atan2(b, a));
  if (hue < 0) {
    hue += 360.0;
  } else if (hue >= 360.0) {
    hue -= 360.0;
  }
  const double achromatic = p2 * v.nbb;
  const double j = 100.0 * std::pow(achromatic / v.aw, v.c * v.z);
  const double p1 = 50000.0 / 13.0 * eccentricity(radians(hue)) * v.nc * v.nbb;
  // The 0.305 keeps the divisor above zero for black, where a, b and u are all 0 and chroma
  // becomes 0.
  const double t = p1 * std::hypot(a, b) / (u + 0.305);
  const double alpha = std::pow(t, 0.9) * v.chromaFactor();
  return Cam16{hue, alpha * std::sqrt(j / 100.0), j};
}

Cam16 Cam16::fromArgb(Argb argb) { return fromXyz(xyzFromLinear(linearFromArgb(argb))); }

Vec3 Cam16::xyzFromJch(double j, double chroma, double hue) {
  const Viewing& v = Viewing::standard();
  // J = 0 would divide by zero here. With alpha 0, t and p2 are 0 too, and the result is XYZ 0, 0,
  // 0. Negative chroma or J would give NaN further on.
  const double alpha = (chroma == 0.0 || j == 0.0) ? 0.0 : chroma / std::sqrt(j / 100.0);
  const double t = std::pow(alpha / v.chromaFactor(), 1.0 / 0.9);
  const double h = radians(hue);
  const double achromatic = v.aw * std::pow(j / 100.0, 1.0 / v.c / v.z);
  const double p1 = eccentricity(h) * (50000.0 / 13.0) * v.nc * v.nbb;
  const double p2 = achromatic / v.nbb;
  const double sinH = std::sin(h);
  const double cosH = std::cos(h);
  // Length of the (a, b) vector. In the forward formula t = p1 * length / (u + 0.305), u itself
  // depends on a and b: u = p2 - (11a + 108b) / 23. Putting that in and solving for the length
  // gives this closed form, with no iteration.
  const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * cosH + 108.0 * t * sinH);
  const double a = gamma * cosH;
  const double b = gamma * sinH;
  const Vec3 adapted = {
      (460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0,
      (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0,
      (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0,
  };
  Vec3 cone{};
  for (int i = 0; i < 3; ++i) {
    cone[i] = v.expand(adapted[i]) / v.discount[i];
  }
  return multiply(kFromCone, cone);
}

}  // namespace tilvesen::color
