#include "src/presentation/robot_mascot/blur_mask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tilvesen {
namespace {

// A square of full coverage blurred: the ink is kept, and its spread along each axis is the
// square's own plus sigma squared, as a Gaussian's is.
class BlurSpreadTest : public ::testing::TestWithParam<double> {};

TEST_P(BlurSpreadTest, SpreadsLikeAGaussianOfTheSigma) {
  const double sigma = GetParam();
  const int size = 161;
  const int centre = size / 2;
  std::vector<uint8_t> pixels(static_cast<size_t>(size) * size, 0);
  for (int y = centre - 2; y <= centre + 2; ++y) {
    for (int x = centre - 2; x <= centre + 2; ++x) {
      pixels[static_cast<size_t>(y) * size + x] = 255;
    }
  }
  std::vector<uint8_t> scratch;
  BlurMask::blur(pixels.data(), size, size, size, sigma, scratch);
  double total = 0;
  double varianceX = 0;
  double varianceY = 0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double v = pixels[static_cast<size_t>(y) * size + x];
      total += v;
      varianceX += v * (x - centre) * (x - centre);
      varianceY += v * (y - centre) * (y - centre);
    }
  }
  const double squareVariance = (25.0 - 1.0) / 12.0;  // a 5-pixel box's own
  EXPECT_NEAR(total, 25.0 * 255, 25.0 * 255 * 0.1);
  EXPECT_NEAR(varianceX / total, sigma * sigma + squareVariance, 0.15 * sigma * sigma + 0.5);
  EXPECT_NEAR(varianceY / total, sigma * sigma + squareVariance, 0.15 * sigma * sigma + 0.5);
  // Symmetric about the centre.
  EXPECT_EQ(pixels[static_cast<size_t>(centre) * size + centre - 7],
            pixels[static_cast<size_t>(centre) * size + centre + 7]);
}

INSTANTIATE_TEST_SUITE_P(Sigmas, BlurSpreadTest, ::testing::Values(2.0, 5.0, 11.0));

TEST(BlurMask, TinySigmaLeavesTheShapeSharp) {
  std::vector<uint8_t> pixels = {0, 0, 255, 0, 0};
  std::vector<uint8_t> scratch;
  BlurMask::blur(pixels.data(), 5, 1, 5, 0.2, scratch);
  EXPECT_EQ(pixels, (std::vector<uint8_t>{0, 0, 255, 0, 0}));
}

}  // namespace
}  // namespace tilvesen
