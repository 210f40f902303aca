/*
 * Checks the scalar math helpers against tables of inputs and expected results, with the weight on
 * edges: ties, signed zero, denormals, NaN, values beyond int and angles that cross a full turn.
 * Results that are exact in float are compared with EXPECT_EQ; the looser float comparison is kept
 * for those that may pick up rounding.
 */
#include "platform/math/Mathf.h"

#include <gtest/gtest.h>

#include <limits>

namespace engine {
namespace {

TEST(MathfTest, ApproximatelyIsRelativeWithAFloorOfEightEpsilon) {
  struct Case {
    float a, b;
    bool expected;
  };
  // Near zero the limit is 8 * Epsilon and is itself excluded: a gap of 7 passes and one of 8 does
  // not. For larger values the tolerance grows with them, so at one million a gap of 0.5 passes
  // while 2 fails.
  const Case cases[] = {
      {0.0f, 0.0f, true},
      {0.0f, 1e-45f, true},  // the smallest denormal
      {0.0f, -7.0f * Mathf::Epsilon, true},
      {0.0f, 8.0f * Mathf::Epsilon, false},
      {0.0f, 1e-40f, false},
      {1.0f, 1.0f + 1e-7f, true},
      {1.0f, 1.00001f, false},
      {1e6f, 1e6f + 0.5f, true},
      {1e6f, 1e6f + 2.0f, false},
      {-3.0f, 3.0f, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Mathf::Approximately(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    // Swapping the arguments must not change the answer.
    EXPECT_EQ(Mathf::Approximately(c.b, c.a), c.expected) << c.b << " vs " << c.a;
  }
}

TEST(MathfTest, EpsilonIsTheSmallestPositiveFloat) {
  EXPECT_GT(Mathf::Epsilon, 0.0f);
  // Half of it lies exactly between zero and Epsilon, and the tie goes to the even neighbour,
  // zero. Both checks need denormals to be kept rather than flushed to zero.
  EXPECT_EQ(Mathf::Epsilon / 2.0f, 0.0f);
}

TEST(MathfTest, SignCountsZeroAsPositive) {
  EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
  EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
  EXPECT_EQ(Mathf::Sign(2.5f), 1.0f);
  EXPECT_EQ(Mathf::Sign(-1e-30f), -1.0f);
}

TEST(MathfTest, RoundingToWholeNumbers) {
  struct Case {
    float value;
    int floor, ceil, round;
  };
  // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. The value
  // 0.49999997 catches rounding done as floor(x + 0.5), because that sum already rounds to 1.0 in
  // float.
  const Case cases[] = {
      {1.4f, 1, 2, 1},   {1.6f, 1, 2, 2},        {2.5f, 2, 3, 2},     {3.5f, 3, 4, 4},
      {-0.5f, -1, 0, 0}, {-1.5f, -2, -1, -2},    {-2.5f, -3, -2, -2}, {-1.6f, -2, -1, -2},
      {7.0f, 7, 7, 7},   {0.49999997f, 0, 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Mathf::FloorToInt(c.value), c.floor) << c.value;
    EXPECT_EQ(Mathf::CeilToInt(c.value), c.ceil) << c.value;
    EXPECT_EQ(Mathf::RoundToInt(c.value), c.round) << c.value;
    EXPECT_EQ(Mathf::Round(c.value), static_cast<float>(c.round)) << c.value;
  }
}

TEST(MathfTest, ToIntSaturatesOutOfRangeAndMapsNanToZero) {
  constexpr int Largest = std::numeric_limits<int>::max();
  constexpr int Smallest = std::numeric_limits<int>::min();
  // Converting a float that does not fit to int is undefined behaviour in C++, so the limits must
  // be applied before the cast.
  EXPECT_EQ(Mathf::FloorToInt(1e10f), Largest);
  EXPECT_EQ(Mathf::FloorToInt(2147483648.0f), Largest);    // 2^31, one past the largest int
  EXPECT_EQ(Mathf::CeilToInt(2147483520.0f), 2147483520);  // the largest float below 2^31
  EXPECT_EQ(Mathf::CeilToInt(-1e10f), Smallest);
  EXPECT_EQ(Mathf::RoundToInt(Mathf::Infinity), Largest);
  EXPECT_EQ(Mathf::RoundToInt(-2147483648.0f), Smallest);
  EXPECT_EQ(Mathf::RoundToInt(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(MathfTest, ClampAndInterpolation) {
  EXPECT_EQ(Mathf::Clamp(5.0f, 0.0f, 3.0f), 3.0f);
  EXPECT_EQ(Mathf::Clamp(-1.0f, 0.0f, 3.0f), 0.0f);
  EXPECT_EQ(Mathf::Clamp(7, 0, 3), 3);
  EXPECT_EQ(Mathf::Clamp01(1.5f), 1.0f);

  EXPECT_EQ(Mathf::Lerp(2.0f, 4.0f, 0.5f), 3.0f);
  EXPECT_EQ(Mathf::Lerp(2.0f, 4.0f, 2.0f), 4.0f);
  EXPECT_EQ(Mathf::Lerp(2.0f, 4.0f, -1.0f), 2.0f);
  EXPECT_EQ(Mathf::LerpUnclamped(2.0f, 4.0f, 2.0f), 6.0f);

  EXPECT_EQ(Mathf::InverseLerp(2.0f, 4.0f, 3.0f), 0.5f);
  // The range may run downwards: (3.5 - 4) / (2 - 4) = 0.25.
  EXPECT_EQ(Mathf::InverseLerp(4.0f, 2.0f, 3.5f), 0.25f);
  EXPECT_EQ(Mathf::InverseLerp(2.0f, 4.0f, 9.0f), 1.0f);
  // An empty range would divide zero by zero; the result is 0 instead.
  EXPECT_EQ(Mathf::InverseLerp(2.0f, 2.0f, 2.0f), 0.0f);

  EXPECT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 0.5f), 5.0f);
  // The curve is t * t * (3 - 2t): 0.0625 * 2.5 = 0.15625 of the way, times 10.
  EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 0.25f), 1.5625f);
  EXPECT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 3.0f), 10.0f);
}

TEST(MathfTest, MoveTowardsStopsAtTheTarget) {
  struct Case {
    float current, target, maxDelta, expected;
  };
  // A negative step moves away from the target, so 0 towards 10 by -3 gives -3. A step larger than
  // the distance ends on the target.
  const Case cases[] = {
      {0.0f, 10.0f, 3.0f, 3.0f},   {0.0f, 10.0f, 20.0f, 10.0f}, {10.0f, 0.0f, 3.0f, 7.0f},
      {0.0f, 10.0f, -3.0f, -3.0f}, {4.0f, 4.0f, 0.0f, 4.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Mathf::MoveTowards(c.current, c.target, c.maxDelta), c.expected)
        << c.current << " -> " << c.target << " by " << c.maxDelta;
  }
}

TEST(MathfTest, RepeatAndPingPong) {
  struct Case {
    float t, length, repeat, pingPong;
  };
  // Repeat stays at or above zero for negative input, so -0.5 with length 2 gives 1.5. PingPong
  // has a period of twice the length: 2.5 is 0.5 past the turn and comes back to 1.5.
  const Case cases[] = {
      {0.0f, 2.0f, 0.0f, 0.0f},  {1.0f, 2.0f, 1.0f, 1.0f},  {2.5f, 2.0f, 0.5f, 1.5f},
      {3.0f, 2.0f, 1.0f, 1.0f},  {4.0f, 2.0f, 0.0f, 0.0f},  {5.0f, 2.0f, 1.0f, 1.0f},
      {-0.5f, 2.0f, 1.5f, 0.5f}, {-3.0f, 2.0f, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(Mathf::Repeat(c.t, c.length), c.repeat) << c.t;
    EXPECT_FLOAT_EQ(Mathf::PingPong(c.t, c.length), c.pingPong) << c.t;
  }
  EXPECT_EQ(Mathf::Repeat(370.0f, 360.0f), 10.0f);
  EXPECT_EQ(Mathf::Repeat(-10.0f, 360.0f), 350.0f);
}

TEST(MathfTest, AnglesTakeTheShortWayRound) {
  struct Case {
    float current, target, delta;
  };
  // The result lies above -180 and goes up to 180 inclusive, so a half turn is positive. From 0 to
  // 190 the short way is -170, and the whole turns in 1080 drop out.
  const Case cases[] = {
      {10.0f, 350.0f, -20.0f}, {350.0f, 10.0f, 20.0f},  {0.0f, 180.0f, 180.0f},
      {0.0f, 190.0f, -170.0f}, {1080.0f, 90.0f, 90.0f}, {-90.0f, 90.0f, 180.0f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(c.current, c.target), c.delta)
        << c.current << " -> " << c.target;
  }
  // The result is not wrapped: 350 + 20 * 0.5 = 360, and with the factor clamped to 1 it ends at
  // 370 rather than 10.
  EXPECT_FLOAT_EQ(Mathf::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f);
  EXPECT_FLOAT_EQ(Mathf::LerpAngle(350.0f, 10.0f, 4.0f), 370.0f);
  EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f);
  // When the step covers the remaining 20 degrees, the target is returned as given, 10, not as
  // 370.
  EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 30.0f), 10.0f);
}

}  // namespace
}  // namespace engine
