/*
 * Pins the arithmetic, geometry helpers, size conversions and printing of the 2, 3 and 4 component
 * vectors. Vector3 gets the fullest coverage, with the other two sampled where they offer the same
 * operation. The tests share no state. Results that float represents exactly are compared with
 * EXPECT_EQ, and those that pass through a square root or a division mostly get a tolerance.
 */
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/math/Vector4.h"

#include <gtest/gtest.h>

#include <sstream>

namespace engine {
namespace {

constexpr float Tolerance = 1e-5f;

TEST(VectorTest, CrossFollowsTheLeftHandedAxes) {
  struct Case {
    Vector3 a, b, expected;
  };
  // The formula is the usual one; the axis names make it left-handed. For (1, 2, 3) and (4, 5, 6)
  // it gives (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3, 6, -3). Parallel inputs give zero.
  const Case cases[] = {
      {Vector3::right, Vector3::up, Vector3::forward},
      {Vector3::up, Vector3::forward, Vector3::right},
      {Vector3::forward, Vector3::right, Vector3::up},
      {Vector3::up, Vector3::right, Vector3::back},
      {{1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}, {-3.0f, 6.0f, -3.0f}},
      {{2.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}, Vector3::zero},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Vector3::Cross(c.a, c.b), c.expected) << c.a << " x " << c.b;
  }
}

TEST(VectorTest, ArithmeticIsPerComponent) {
  // Halves and small integers are exact in float, so the checks below need no tolerance. Inputs
  // such as 0.1 would bring in rounding.
  const Vector3 a{1.0f, -2.0f, 3.0f};
  const Vector3 b{0.5f, 4.0f, -1.0f};
  EXPECT_EQ(a + b, (Vector3{1.5f, 2.0f, 2.0f}));
  EXPECT_EQ(a - b, (Vector3{0.5f, -6.0f, 4.0f}));
  EXPECT_EQ(-a, (Vector3{-1.0f, 2.0f, -3.0f}));
  EXPECT_EQ(2.0f * a, (Vector3{2.0f, -4.0f, 6.0f}));
  EXPECT_EQ(a * 2.0f, 2.0f * a);
  EXPECT_EQ(a / 2.0f, (Vector3{0.5f, -1.0f, 1.5f}));
  // The literal is the next float above 3, so one step of difference is enough to make vectors
  // unequal.
  EXPECT_NE(a, (Vector3{1.0f, -2.0f, 3.0000002f}));  // exact compare
  EXPECT_EQ(Vector3::Dot(a, b), 0.5f - 8.0f - 3.0f);
  EXPECT_EQ(Vector3::Scale(a, b), (Vector3{0.5f, -8.0f, -3.0f}));
  EXPECT_EQ(Vector3::Min(a, b), (Vector3{0.5f, -2.0f, -1.0f}));
  EXPECT_EQ(Vector3::Max(a, b), (Vector3{1.0f, 4.0f, 3.0f}));

  Vector3 v = a;
  v += b;
  v -= a;
  EXPECT_EQ(v, b);
  v *= 4.0f;
  v /= 2.0f;
  EXPECT_EQ(v, 2.0f * b);

  EXPECT_EQ((Vector2{1.0f, 2.0f} + Vector2{3.0f, -5.0f}) * 2.0f, (Vector2{8.0f, -6.0f}));
  EXPECT_EQ(-(Vector4{1.0f, 2.0f, 3.0f, 4.0f}) / 2.0f, (Vector4{-0.5f, -1.0f, -1.5f, -2.0f}));
}

TEST(VectorTest, NormalizingKeepsDirectionAndLeavesTinyVectorsZero) {
  EXPECT_TRUE(Vector3::Approximately((Vector3{3.0f, 0.0f, 4.0f}).Normalized(), {0.6f, 0.0f, 0.8f},
                                     Tolerance));
  // Too short to have a usable direction, so the result is zero and not a unit vector. The cutoff
  // lies between this 1e-6 and the length of about 2.2e-4 normalised below.
  EXPECT_EQ((Vector3{1e-6f, 0.0f, 0.0f}).Normalized(), Vector3::zero);
  EXPECT_EQ(Vector3::zero.Normalized(), Vector3::zero);
  EXPECT_NEAR((Vector3{1e-4f, 2e-4f, 0.0f}).Normalized().Magnitude(), 1.0f, Tolerance);

  Vector3 v{0.0f, -5.0f, 0.0f};
  v.Normalize();
  EXPECT_EQ(v, Vector3::down);

  EXPECT_FLOAT_EQ((Vector2{3.0f, 4.0f}).Magnitude(), 5.0f);
  EXPECT_EQ((Vector2{3.0f, 4.0f}).SqrMagnitude(), 25.0f);
  EXPECT_EQ((Vector2{1e-6f, 0.0f}).Normalized(), Vector2::zero);
  // All four components count towards the length, which is 2, so each becomes 0.5.
  EXPECT_FLOAT_EQ((Vector4{1.0f, 1.0f, 1.0f, 1.0f}).Normalized().x, 0.5f);
  EXPECT_FLOAT_EQ(Vector3::Distance({1.0f, 2.0f, 3.0f}, {1.0f, 5.0f, 7.0f}), 5.0f);
}

TEST(VectorTest, AnglesInDegrees) {
  struct Case {
    Vector3 from, to, axis;
    float angle, signedAngle;
  };
  // The axis only decides the sign: the same 45 degree turn is positive about forward and negative
  // about back. Opposite vectors have no turning side and report +180; a zero vector reports 0.
  const Case cases[] = {
      {Vector3::forward, Vector3::right, Vector3::up, 90.0f, 90.0f},
      {Vector3::forward, Vector3::left, Vector3::up, 90.0f, -90.0f},
      {Vector3::right, Vector3::left, Vector3::up, 180.0f, 180.0f},
      {Vector3::right, {2.0f, 0.0f, 0.0f}, Vector3::up, 0.0f, 0.0f},
      {Vector3::right, {1.0f, 1.0f, 0.0f}, Vector3::forward, 45.0f, 45.0f},
      {Vector3::right, {1.0f, 1.0f, 0.0f}, Vector3::back, 45.0f, -45.0f},
      {Vector3::zero, Vector3::up, Vector3::up, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Vector3::Angle(c.from, c.to), c.angle, 1e-3f) << c.from << " to " << c.to;
    EXPECT_NEAR(Vector3::SignedAngle(c.from, c.to, c.axis), c.signedAngle, 1e-3f)
        << c.from << " to " << c.to << " about " << c.axis;
  }
  EXPECT_NEAR(Vector2::Angle(Vector2::right, Vector2::left), 180.0f, 1e-3f);
  // Counterclockwise is positive in 2D, matching the Vector3 rows that turn about forward.
  EXPECT_NEAR(Vector2::SignedAngle(Vector2::right, Vector2::up), 90.0f, 1e-3f);
  EXPECT_NEAR(Vector2::SignedAngle(Vector2::up, Vector2::right), -90.0f, 1e-3f);
}

TEST(VectorTest, MoveTowardsNeverOvershoots) {
  const Vector3 start{1.0f, 1.0f, 1.0f};
  const Vector3 target{1.0f, 4.0f, 5.0f};  // 5 away
  // The offset is (0, 3, 4), and 2 / 5 of it is (0, 1.2, 1.6).
  EXPECT_TRUE(Vector3::Approximately(Vector3::MoveTowards(start, target, 2.0f), {1.0f, 2.2f, 2.6f},
                                     Tolerance));
  // A step that reaches the target returns it exactly, so callers can test arrival with ==.
  EXPECT_EQ(Vector3::MoveTowards(start, target, 5.0f), target);
  EXPECT_EQ(Vector3::MoveTowards(start, target, 100.0f), target);
  EXPECT_EQ(Vector3::MoveTowards(target, target, 1.0f), target);
  // A negative step moves away, here by the full distance: start - (0, 3, 4).
  EXPECT_TRUE(Vector3::Approximately(Vector3::MoveTowards(start, target, -5.0f),
                                     {1.0f, -2.0f, -3.0f}, Tolerance));
  EXPECT_EQ(Vector2::MoveTowards({0.0f, 0.0f}, {3.0f, 4.0f}, 10.0f), (Vector2{3.0f, 4.0f}));
  EXPECT_TRUE(Vector2::Approximately(Vector2::MoveTowards({0.0f, 0.0f}, {3.0f, 4.0f}, 1.0f),
                                     {0.6f, 0.8f}, Tolerance));
}

TEST(VectorTest, LerpClampsUnlessUnclamped) {
  const Vector3 a{0.0f, 10.0f, -2.0f};
  const Vector3 b{4.0f, 20.0f, 2.0f};
  EXPECT_EQ(Vector3::Lerp(a, b, 0.25f), (Vector3{1.0f, 12.5f, -1.0f}));
  EXPECT_EQ(Vector3::Lerp(a, b, 2.0f), b);
  EXPECT_EQ(Vector3::Lerp(a, b, -1.0f), a);
  EXPECT_EQ(Vector3::LerpUnclamped(a, b, 2.0f), (Vector3{8.0f, 30.0f, 6.0f}));
  EXPECT_EQ(Vector2::Lerp({0.0f, 0.0f}, {2.0f, 4.0f}, 3.0f), (Vector2{2.0f, 4.0f}));
  EXPECT_EQ(Vector4::Lerp(Vector4::zero, Vector4::one, 0.5f), (Vector4{0.5f, 0.5f, 0.5f, 0.5f}));
}

TEST(VectorTest, ProjectionAndClamping) {
  const Vector3 v{1.0f, 2.0f, 3.0f};
  // The length of the second vector cancels out: dot 10 over squared length 25 is 0.4, times 5
  // gives 2.
  EXPECT_EQ(Vector3::Project(v, {0.0f, 5.0f, 0.0f}), (Vector3{0.0f, 2.0f, 0.0f}));
  // A zero direction would divide 0 by 0. Projection onto it is zero, and so ProjectOnPlane below
  // returns v unchanged.
  EXPECT_EQ(Vector3::Project(v, Vector3::zero), Vector3::zero);
  EXPECT_EQ(Vector3::ProjectOnPlane(v, Vector3::up), (Vector3{1.0f, 0.0f, 3.0f}));
  EXPECT_EQ(Vector3::ProjectOnPlane(v, Vector3::zero), v);
  // v - 2 * dot * n with dot = -1 flips y only. The normal here has unit length.
  EXPECT_EQ(Vector3::Reflect({1.0f, -1.0f, 0.0f}, Vector3::up), (Vector3{1.0f, 1.0f, 0.0f}));

  EXPECT_TRUE(Vector3::Approximately(Vector3::ClampMagnitude({3.0f, 4.0f, 0.0f}, 1.0f),
                                     {0.6f, 0.8f, 0.0f}, Tolerance));
  EXPECT_EQ(Vector3::ClampMagnitude({3.0f, 4.0f, 0.0f}, 10.0f), (Vector3{3.0f, 4.0f, 0.0f}));
  EXPECT_TRUE(Vector2::Approximately(Vector2::ClampMagnitude({0.0f, -8.0f}, 2.0f), {0.0f, -2.0f},
                                     Tolerance));
}

TEST(VectorTest, Vector2Helpers) {
  // A quarter turn counterclockwise: (x, y) becomes (-y, x).
  EXPECT_EQ(Vector2::Perpendicular(Vector2::right), Vector2::up);
  EXPECT_EQ(Vector2::Perpendicular(Vector2::up), Vector2::left);
  EXPECT_EQ(Vector2::Dot({1.0f, 2.0f}, {3.0f, -4.0f}), -5.0f);
  EXPECT_FLOAT_EQ(Vector2::Distance({1.0f, 1.0f}, {4.0f, 5.0f}), 5.0f);
  EXPECT_EQ(Vector2::Reflect({1.0f, -1.0f}, Vector2::up), (Vector2{1.0f, 1.0f}));
  EXPECT_EQ(Vector2::Scale({2.0f, 3.0f}, {4.0f, -1.0f}), (Vector2{8.0f, -3.0f}));
}

TEST(VectorTest, ConversionsBetweenSizes) {
  EXPECT_EQ(ToVector3(Vector2{1.0f, 2.0f}), (Vector3{1.0f, 2.0f, 0.0f}));
  EXPECT_EQ(ToVector2(Vector3{1.0f, 2.0f, 3.0f}), (Vector2{1.0f, 2.0f}));
  EXPECT_EQ(ToVector4(Vector3{1.0f, 2.0f, 3.0f}, 1.0f), (Vector4{1.0f, 2.0f, 3.0f, 1.0f}));
  // w is dropped, not divided by: with w = 4 the result is still (1, 2, 3).
  EXPECT_EQ(ToVector3(Vector4{1.0f, 2.0f, 3.0f, 4.0f}), (Vector3{1.0f, 2.0f, 3.0f}));
}

TEST(VectorTest, ApproximatelyChecksEveryComponent) {
  const Vector3 a{1.0f, 2.0f, 3.0f};
  // The bound applies to each component's absolute difference. One component off by 0.2, above or
  // below, fails even when the others match.
  EXPECT_TRUE(Vector3::Approximately(a, {1.05f, 1.95f, 3.0f}, 0.1f));
  EXPECT_FALSE(Vector3::Approximately(a, {1.0f, 2.0f, 3.2f}, 0.1f));
  EXPECT_FALSE(Vector3::Approximately(a, {0.8f, 2.0f, 3.0f}, 0.1f));
  EXPECT_FALSE(Vector2::Approximately({1.0f, 2.0f}, {1.0f, 2.2f}, 0.1f));
  EXPECT_FALSE(Vector4::Approximately(Vector4::zero, {0.0f, 0.0f, 0.0f, 0.2f}, 0.1f));
  EXPECT_TRUE(Vector4::Approximately(Vector4::zero, {0.0f, 0.0f, 0.0f, 0.05f}, 0.1f));
}

TEST(VectorTest, PrintsComponentsInFull) {
  std::ostringstream out;
  out << Vector3{1.0f, 2.5f, -3.0f} << ' ' << Vector2{0.0f, 1.0f} << ' ' << 0.1;
  EXPECT_EQ(out.str(), "(1, 2.5, -3) (0, 1) 0.1");  // the stream's own precision is restored
  std::ostringstream close;
  // The next float above 1. At a stream's default six digits it would print as 1, making a failed
  // exact compare show two identical vectors.
  close << Vector3{1.0000001f, 0.0f, 0.0f};
  EXPECT_NE(close.str(), "(1, 0, 0)");
}

}  // namespace
}  // namespace engine
