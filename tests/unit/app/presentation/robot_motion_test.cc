/*
 * Checks the robot's animation as a function of phase, where one loop runs from 0 to 1.
 * RobotMotion::at gives the whole pose for a phase, and its blink value is passed on to EyeShape
 * to get the eye's size. The tests pin known poses, the edges of the wave and blink windows and
 * the join of the loop. The last one checks where the logo is cut and placed.
 */
#include "src/presentation/robot_mascot/robot_motion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tilvesen {
namespace {

TEST(RobotMotion, StillPoseAtPhaseZero) {
  const RobotMotion m = RobotMotion::at(0);
  EXPECT_DOUBLE_EQ(m.bob, 0);
  EXPECT_DOUBLE_EQ(m.restingArmAngle(), 0.4);
  EXPECT_DOUBLE_EQ(m.wavingArmAngle(), 0.4);
  EXPECT_DOUBLE_EQ(m.wave, 0);
  EXPECT_DOUBLE_EQ(m.headTilt, 0);
  EXPECT_NEAR(m.gaze, 2.5 * std::sin(0.8), 1e-12);
  EXPECT_NEAR(m.gaze, 1.79, 0.005);
  EXPECT_DOUBLE_EQ(m.blink, 0);
  EXPECT_DOUBLE_EQ(m.antennaPulse, 0.5);
  EXPECT_NEAR(m.reactorPulse, 0.966, 0.001);
  EXPECT_DOUBLE_EQ(m.ripple[0], 0);
  EXPECT_NEAR(m.ripple[1], 1.0 / 3, 1e-12);
  EXPECT_NEAR(m.ripple[2], 2.0 / 3, 1e-12);
  const EyeShape eye = EyeShape::forBlink(m.blink);
  EXPECT_DOUBLE_EQ(eye.halfHeight, 10.5);
  EXPECT_DOUBLE_EQ(eye.halfWidth, 10.5);
  EXPECT_TRUE(eye.sparkle);
}

// Phase 0.15 is the middle of the wave window, (0.04 + 0.26) / 2, so the wave is at its full 1.
// The extra 0.05 of head tilt is absent at phase 0, where the wave is 0.
TEST(RobotMotion, ArmNearTheTopOfItsLiftAtPhase015) {
  const RobotMotion m = RobotMotion::at(0.15);
  EXPECT_NEAR(m.wave, 1.0, 1e-12);
  EXPECT_NEAR(m.wavingArmAngle(), 2.0 - m.sway + 0.3 * m.wiggle, 1e-12);
  EXPECT_NEAR(m.headTilt, 0.045 * std::sin(2 * M_PI * 0.15) + 0.05, 1e-12);
}

TEST(RobotMotion, EyesFullyClosedAtPhase0433) {
  const RobotMotion m = RobotMotion::at(0.433);
  EXPECT_NEAR(m.blink, 1.0, 1e-12);
  const EyeShape eye = EyeShape::forBlink(m.blink);
  EXPECT_NEAR(eye.halfHeight, 2.0, 1e-12);
  EXPECT_NEAR(eye.halfWidth, 13.5, 1e-12);
  EXPECT_NEAR(eye.glowRadius, 4.0, 1e-12);
  EXPECT_FALSE(eye.sparkle);
}

struct WaveCase {
  double t;
  bool waving;
};

class WaveWindowTest : public ::testing::TestWithParam<WaveCase> {};

TEST_P(WaveWindowTest, WaveOnlyBetween004And026) {
  EXPECT_EQ(RobotMotion::at(GetParam().t).wave > 0, GetParam().waving);
}

INSTANTIATE_TEST_SUITE_P(Phases, WaveWindowTest,
                         ::testing::Values(WaveCase{0.0, false}, WaveCase{0.04, false}, WaveCase{0.041, true},
                                           WaveCase{0.259, true}, WaveCase{0.26, false}, WaveCase{0.9, false}));

// Each blink peaks 0.013 after its start and is over after 0.026: the one starting at 0.42 peaks
// at 0.433 and is back to 0 at 0.446.
TEST(RobotMotion, BlinksAtTheirThreeMomentsOnly) {
  EXPECT_NEAR(RobotMotion::at(0.86 + 0.013).blink, 1.0, 1e-9);
  EXPECT_NEAR(RobotMotion::at(0.93 + 0.013).blink, 1.0, 1e-9);
  EXPECT_DOUBLE_EQ(RobotMotion::at(0.42).blink, 0);
  EXPECT_DOUBLE_EQ(RobotMotion::at(0.446).blink, 0);
  EXPECT_DOUBLE_EQ(RobotMotion::at(0.6).blink, 0);
}

TEST(RobotMotion, LoopIsSeamless) {
  const RobotMotion start = RobotMotion::at(0);
  // Just short of a full turn, so a value that did not return to its start would show as a jump.
  const RobotMotion end = RobotMotion::at(1.0 - 1e-9);
  EXPECT_NEAR(start.bob, end.bob, 1e-6);
  EXPECT_NEAR(start.gaze, end.gaze, 1e-6);
  EXPECT_NEAR(start.headTilt, end.headTilt, 1e-6);
  EXPECT_NEAR(start.reactorPulse, end.reactorPulse, 1e-6);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(start.arcPulse[i], end.arcPulse[i], 1e-6);
  }
}

// The region spans 944 x 740 image pixels, with a diagonal of about 1199.5. Scaling that diagonal
// to 28.8 gives a factor of about 0.024, hence 22.67 x 17.77, centred on (150, 139).
TEST(LogoPlacement, SamplesTheUsefulRegionOfA1152PixelLogo) {
  const LogoPlacement p = LogoPlacement::forImageWidth(1152);
  EXPECT_DOUBLE_EQ(p.sourceX, 104);
  EXPECT_DOUBLE_EQ(p.sourceY, 206);
  EXPECT_DOUBLE_EQ(p.sourceX + p.sourceWidth, 1048);
  EXPECT_DOUBLE_EQ(p.sourceY + p.sourceHeight, 946);
  EXPECT_NEAR(p.destWidth, 22.67, 0.01);
  EXPECT_NEAR(p.destHeight, 17.77, 0.01);
  EXPECT_NEAR(std::hypot(p.destWidth, p.destHeight), 28.8, 1e-9);
  EXPECT_NEAR(p.destX + p.destWidth / 2, 150, 1e-9);
  EXPECT_NEAR(p.destY + p.destHeight / 2, 139, 1e-9);
}

}  // namespace
}  // namespace tilvesen
