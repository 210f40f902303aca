/*
 * Pins the conventions of the quaternion type with GoogleTest: angles in degrees, yaw turning
 * forward towards right, Euler angles applied roll first, and products applying their right
 * operand first. The tests share no state, so they can run in any order. Each builds rotations
 * through the static factories, then compares rotated vectors, angles in degrees or the
 * quaternions themselves. SameRotation ignores the overall sign, whereas ExactlyEqual serves where
 * a fallback or a sign has to come out precisely.
 */
#include "platform/math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

// Bound per component for rotated vectors. An error of e in a quaternion moves a rotated unit
// vector by about 2e, so this is wider than the default in SameRotation.
constexpr float Tolerance = 1e-5f;

// Same rotation: q and -q rotate alike, so compare with either sign.
::testing::AssertionResult SameRotation(Quaternion a, Quaternion b, float tolerance = 2e-6f) {
  // Largest component gap with the signs as given. For (0, 0, 0, 1) and (0, 0, 0, -1) this is 2,
  // while the sums below give 0, so the pair passes.
  const float same = Mathf::Max(Mathf::Max(std::fabs(a.x - b.x), std::fabs(a.y - b.y)),
                                Mathf::Max(std::fabs(a.z - b.z), std::fabs(a.w - b.w)));
  const float flipped = Mathf::Max(Mathf::Max(std::fabs(a.x + b.x), std::fabs(a.y + b.y)),
                                   Mathf::Max(std::fabs(a.z + b.z), std::fabs(a.w + b.w)));
  // One sign has to fit all four components together. Choosing the sign per component would accept
  // (0.6, 0, 0, 0.8) and (-0.6, 0, 0, 0.8), which are inverse turns; here they give 1.2 and 1.6
  // and fail.
  if (Mathf::Min(same, flipped) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << a << " and " << b << " differ by " << Mathf::Min(same, flipped);
}

TEST(QuaternionTest, YawTurnsForwardAboutUp) {
  const float yaws[] = {0.0f, 90.0f, 180.0f, 210.0f, -30.0f};
  for (float yaw : yaws) {
    const float radians = yaw * Mathf::Deg2Rad;
    // Yaw is measured from +Z towards +X: 90 gives (1, 0, 0) and 210 gives about (-0.5, 0,
    // -0.866).
    const Vector3 expected{std::sin(radians), 0.0f, std::cos(radians)};
    EXPECT_TRUE(Vector3::Approximately(Quaternion::Euler(0.0f, yaw, 0.0f) * Vector3::forward,
                                       expected, Tolerance))
        << "yaw " << yaw << ": " << Quaternion::Euler(0.0f, yaw, 0.0f) * Vector3::forward;
  }
}

TEST(QuaternionTest, EulerAppliesRollThenPitchThenYaw) {
  struct Case {
    Vector3 euler, input, expected;
  };
  // The combined rows tell the orders apart. With (90, 90, 0), pitch takes forward down and yaw
  // leaves it there; yaw first would end at right. With (90, 0, 90), roll takes right to up and
  // pitch takes up to forward; pitch first would end at up.
  const Case cases[] = {
      {{90.0f, 0.0f, 0.0f}, Vector3::forward, Vector3::down},  // positive pitch looks down
      {{0.0f, 0.0f, 90.0f}, Vector3::right, Vector3::up},
      {{90.0f, 90.0f, 0.0f}, Vector3::forward, Vector3::down},   // pitch before yaw
      {{90.0f, 0.0f, 90.0f}, Vector3::right, Vector3::forward},  // roll before pitch
      {{0.0f, 90.0f, 90.0f}, Vector3::right, Vector3::up},       // roll before yaw
  };
  for (const Case& c : cases) {
    const Vector3 rotated = Quaternion::Euler(c.euler) * c.input;
    EXPECT_TRUE(Vector3::Approximately(rotated, c.expected, Tolerance))
        << "Euler" << c.euler << " * " << c.input << " = " << rotated;
  }
  // Arguments are pitch, yaw, roll, but the product reads yaw * pitch * roll because the rightmost
  // factor acts first. Three different angles make a swapped pair show.
  const Quaternion q = Quaternion::Euler(20.0f, 30.0f, 40.0f);
  const Quaternion composed = Quaternion::AngleAxis(30.0f, Vector3::up) *
                              Quaternion::AngleAxis(20.0f, Vector3::right) *
                              Quaternion::AngleAxis(40.0f, Vector3::forward);
  EXPECT_TRUE(SameRotation(q, composed));
}

// Compares rotations and not angles, since several triples name one rotation: (135, 0, 0) equals
// (45, 180, 180). The grid holds 11 * 6 * 5 = 330 triples.
TEST(QuaternionTest, EulerAnglesRebuildTheRotationOverAGrid) {
  // At pitch 90 or -90, yaw and roll turn about the same line and can't be told apart. The values
  // on and just beside those poles exercise the extraction where it is least stable.
  const float pitches[] = {-90.0f, -89.99f, -60.0f, 0.0f,   0.5f,  45.0f,
                           89.9f,  90.0f,   135.0f, 180.0f, 270.0f};
  const float yaws[] = {0.0f, 30.0f, 179.0f, 180.0f, 270.0f, -45.0f};
  const float rolls[] = {0.0f, 15.0f, 90.0f, 180.0f, -120.0f};
  for (float pitch : pitches) {
    for (float yaw : yaws) {
      for (float roll : rolls) {
        const Quaternion q = Quaternion::Euler(pitch, yaw, roll);
        const Vector3 angles = q.EulerAngles();
        for (float angle : {angles.x, angles.y, angles.z}) {
          EXPECT_GE(angle, 0.0f);
          // The upper end is excluded. Adding 360 to a tiny negative angle such as -1e-9 rounds to
          // 360 in float, so wrapping alone doesn't keep this bound.
          EXPECT_LT(angle, 360.0f);
        }
        EXPECT_TRUE(SameRotation(Quaternion::Euler(angles), q))
            << "Euler(" << pitch << ", " << yaw << ", " << roll << ") gave " << angles;
      }
    }
  }
}

TEST(QuaternionTest, EulerAnglesOfPlainRotations) {
  struct Case {
    Vector3 euler, expected;
  };
  // Straight down only yaw - roll matters: 30 - 40 = -10, reported as 350. Straight up it is yaw +
  // roll = 70. A pitch of 180 comes back as pitch 0 with yaw and roll both 180.
  const Case cases[] = {
      {{10.0f, 20.0f, 30.0f}, {10.0f, 20.0f, 30.0f}},
      {{-30.0f, -90.0f, -10.0f}, {330.0f, 270.0f, 350.0f}},
      {{90.0f, 30.0f, 40.0f}, {90.0f, 350.0f, 0.0f}},   // straight down: roll folds into yaw
      {{-90.0f, 30.0f, 40.0f}, {270.0f, 70.0f, 0.0f}},  // straight up
      {{180.0f, 0.0f, 0.0f}, {0.0f, 180.0f, 180.0f}},
  };
  for (const Case& c : cases) {
    // The bound is in degrees. Floats near 350 are about 3e-5 apart, so Tolerance would be finer
    // than one step.
    EXPECT_TRUE(Vector3::Approximately(Quaternion::Euler(c.euler).EulerAngles(), c.expected, 1e-3f))
        << "Euler" << c.euler << " gave " << Quaternion::Euler(c.euler).EulerAngles();
  }
  EXPECT_EQ(Quaternion::identity.EulerAngles(), Vector3::zero);
}

TEST(QuaternionTest, InverseUndoesTheRotation) {
  // For (0, 2, 0, 0) the squared length is 4, so the inverse is (0, -0.5, 0, 0) and the product
  // has w = 1. Negating x, y and z without that division would give w = 4.
  const Quaternion cases[] = {
      Quaternion::identity, Quaternion::Euler(10.0f, 20.0f, 30.0f),
      Quaternion::AngleAxis(179.0f, {1.0f, -2.0f, 0.5f}),
      Quaternion{0.0f, 2.0f, 0.0f, 0.0f},  // not unit: the inverse still undoes it
  };
  for (const Quaternion& q : cases) {
    EXPECT_TRUE(SameRotation(Quaternion::Inverse(q) * q, Quaternion::identity)) << q;
    EXPECT_TRUE(SameRotation(q * Quaternion::Inverse(q), Quaternion::identity)) << q;
  }
  const Quaternion q = Quaternion::Euler(0.0f, 90.0f, 0.0f);
  EXPECT_TRUE(
      Vector3::Approximately(Quaternion::Inverse(q) * Vector3::right, Vector3::forward, Tolerance));
}

TEST(QuaternionTest, CompositionAppliesTheRightOperandFirst) {
  const Quaternion yaw = Quaternion::AngleAxis(90.0f, Vector3::up);
  const Quaternion pitch = Quaternion::AngleAxis(90.0f, Vector3::right);
  // Pitch first takes forward down, where the yaw leaves it.
  EXPECT_TRUE(Vector3::Approximately((yaw * pitch) * Vector3::forward, Vector3::down, Tolerance));
  // Yaw first takes forward right, where the pitch leaves it.
  EXPECT_TRUE(Vector3::Approximately((pitch * yaw) * Vector3::forward, Vector3::right, Tolerance));
  // Pitch takes (1, 2, 3) to (1, -3, 2), then yaw takes that to (2, -3, -1). The product has to
  // agree with the two separate steps.
  const Vector3 v{1.0f, 2.0f, 3.0f};
  EXPECT_TRUE(Vector3::Approximately((yaw * pitch) * v, yaw * (pitch * v), Tolerance));
}

TEST(QuaternionTest, AngleAxisRoundTrip) {
  // The axis has length 5 and must be normalised; the angle read back stays 30.
  const Quaternion q = Quaternion::AngleAxis(30.0f, {0.0f, 0.0f, 5.0f});
  float angle = 0.0f;
  Vector3 axis;
  q.ToAngleAxis(angle, axis);
  EXPECT_NEAR(angle, 30.0f, 1e-4f);
  EXPECT_TRUE(Vector3::Approximately(axis, Vector3::forward, Tolerance)) << axis;

  // Past 180 degrees w is negative (cos 135 here). The turn is reported as 270 about up, not as
  // the equal 90 about down.
  Quaternion::AngleAxis(270.0f, Vector3::up).ToAngleAxis(angle, axis);
  EXPECT_NEAR(angle, 270.0f, 1e-3f);
  EXPECT_TRUE(Vector3::Approximately(axis, Vector3::up, Tolerance)) << axis;

  // Identity has no axis of its own, so callers get the fixed unit axis right with angle 0.
  Quaternion::identity.ToAngleAxis(angle, axis);
  EXPECT_EQ(angle, 0.0f);
  EXPECT_EQ(axis, Vector3::right);
  EXPECT_TRUE(
      Quaternion::ExactlyEqual(Quaternion::AngleAxis(45.0f, Vector3::zero), Quaternion::identity));
}

TEST(QuaternionTest, LookRotationPointsForwardAndKeepsUpUp) {
  struct Case {
    Vector3 forward, up;
  };
  const Case cases[] = {
      {Vector3::forward, Vector3::up},          {Vector3::back, Vector3::up},
      {{1.0f, 0.0f, 0.0f}, Vector3::up},        {{3.0f, -4.0f, 1.0f}, Vector3::up},
      {{0.0f, 0.0f, 2.0f}, {1.0f, 1.0f, 0.0f}}, {{1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, -1.0f}},
  };
  for (const Case& c : cases) {
    const Quaternion q = Quaternion::LookRotation(c.forward, c.up);
    EXPECT_TRUE(Vector3::Approximately(q * Vector3::forward, c.forward.Normalized(), Tolerance))
        << c.forward;
    // The rotated up lies in the plane of forward and up, on up's side.
    const Vector3 up = q * Vector3::up;
    // The cross product is the normal of the plane through forward and up, so a zero dot puts the
    // rotated up in that plane. It would also accept the opposite direction, which the next check
    // excludes.
    EXPECT_NEAR(Vector3::Dot(up, Vector3::Cross(c.forward, c.up).Normalized()), 0.0f, Tolerance);
    EXPECT_GT(Vector3::Dot(up, c.up), 0.0f) << c.forward;
    // In these axes up x forward is right. A dot of 1 between unit vectors means they coincide,
    // which excludes a mirrored frame.
    EXPECT_NEAR(Vector3::Dot(q * Vector3::right, Vector3::Cross(c.up, c.forward).Normalized()),
                1.0f, Tolerance);
  }
  EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::forward), Quaternion::identity));
  EXPECT_TRUE(
      SameRotation(Quaternion::LookRotation(Vector3::right), Quaternion::Euler(0.0f, 90.0f, 0.0f)));
}

TEST(QuaternionTest, LookRotationFallbacks) {
  EXPECT_TRUE(
      Quaternion::ExactlyEqual(Quaternion::LookRotation(Vector3::zero), Quaternion::identity));
  // Up parallel to forward: the shortest turn that faces forward.
  struct Case {
    Vector3 forward, up;
  };
  const Case cases[] = {
      {{0.0f, 3.0f, 0.0f}, Vector3::up},
      {Vector3::down, Vector3::up},
      {{1.0f, 1.0f, 0.0f}, {-2.0f, -2.0f, 0.0f}},
      {{0.0f, 0.0f, 5.0f}, Vector3::forward},
  };
  for (const Case& c : cases) {
    const Quaternion q = Quaternion::LookRotation(c.forward, c.up);
    EXPECT_TRUE(Vector3::Approximately(q * Vector3::forward, c.forward.Normalized(), Tolerance))
        << c.forward;
    // Facing forward still leaves the roll free. Requiring the whole turn to equal the angle
    // between the directions, 90 for (0, 3, 0) and 0 for (0, 0, 5), rules out added roll.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, q),
                Vector3::Angle(Vector3::forward, c.forward), 1e-3f)
        << c.forward;
  }
}

TEST(QuaternionTest, FromToRotationMapsOneDirectionOntoTheOther) {
  struct Case {
    Vector3 from, to;
  };
  // Opposite directions have a zero cross product and so give no axis. The last row is just short
  // of that, about 179.994 degrees, with a cross product of length 1e-4.
  const Case cases[] = {
      {Vector3::forward, Vector3::right},
      {Vector3::up, {1.0f, 1.0f, 1.0f}},
      {{2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -7.0f}},
      {Vector3::forward, Vector3::back},
      {Vector3::up, Vector3::down},
      {{1.0f, 2.0f, 3.0f}, {-1.0f, -2.0f, -3.0f}},
      {{1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0f}},
      {{1.0f, 0.0f, 0.0f}, {-1.0f, 1e-4f, 0.0f}},
  };
  for (const Case& c : cases) {
    const Quaternion q = Quaternion::FromToRotation(c.from, c.to);
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, Tolerance);
    // Both sides are normalised because a rotation keeps length: a vector of length 2 can't reach
    // one of length 7.
    EXPECT_TRUE(Vector3::Approximately(q * c.from.Normalized(), c.to.Normalized(), Tolerance))
        << c.from << " to " << c.to << " gave " << q * c.from.Normalized();
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, q), Vector3::Angle(c.from, c.to), 1e-2f)
        << "not the shortest turn from " << c.from << " to " << c.to;
  }
  // A half turn from forward to back is a yaw, so up stays up.
  EXPECT_TRUE(Vector3::Approximately(
      Quaternion::FromToRotation(Vector3::forward, Vector3::back) * Vector3::up, Vector3::up,
      Tolerance));
  EXPECT_TRUE(Quaternion::ExactlyEqual(Quaternion::FromToRotation(Vector3::zero, Vector3::up),
                                       Quaternion::identity));
}

TEST(QuaternionTest, AngleBetweenRotations) {
  const Quaternion a = Quaternion::Euler(0.0f, 10.0f, 0.0f);
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, Quaternion::AngleAxis(30.0f, Vector3::up)),
              30.0f, 1e-4f);
  // The yaws lie 240 apart, and the result is the shorter way round, 120.
  EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Euler(0.0f, 250.0f, 0.0f)), 120.0f, 1e-3f);
  // The cosine of half this angle is 1 - 3.8e-9, which rounds to 1 in float. Taking the angle from
  // that cosine alone would give 0 and miss the bound.
  EXPECT_NEAR(Quaternion::Angle(a, a * Quaternion::AngleAxis(0.01f, Vector3::right)), 0.01f, 1e-4f);
  EXPECT_NEAR(Quaternion::Angle(a, a), 0.0f, 1e-4f);
  EXPECT_NEAR(Quaternion::Angle(a, Quaternion{-a.x, -a.y, -a.z, -a.w}), 0.0f, 1e-4f);
}

TEST(QuaternionTest, EqualityIsApproximateButSignSensitive) {
  const Quaternion q = Quaternion::Euler(10.0f, 20.0f, 30.0f);
  // A turn of 0.01 degrees moves the quaternion by about 8.7e-5 and still counts as equal; 1
  // degree moves it by 8.7e-3 and doesn't.
  EXPECT_TRUE(q == q * Quaternion::AngleAxis(0.01f, Vector3::up));
  EXPECT_FALSE(Quaternion::ExactlyEqual(q, q * Quaternion::AngleAxis(0.01f, Vector3::up)));
  EXPECT_TRUE(q != q * Quaternion::AngleAxis(1.0f, Vector3::up));
  // The negated quaternion rotates alike yet compares unequal, so == can't answer whether two
  // rotations match.
  EXPECT_TRUE(q != (Quaternion{-q.x, -q.y, -q.z, -q.w}));
  EXPECT_TRUE(Quaternion::ExactlyEqual(Quaternion{}, Quaternion::identity));
}

TEST(QuaternionTest, NormalizedHasUnitLength) {
  const Quaternion q = Quaternion{1.0f, 2.0f, 3.0f, 4.0f}.Normalized();
  EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, Tolerance);
  EXPECT_NEAR(q.w / q.x, 4.0f, Tolerance);
  EXPECT_TRUE(Quaternion::ExactlyEqual((Quaternion{0.0f, 0.0f, 0.0f, 0.0f}).Normalized(),
                                       Quaternion::identity));
  // Only the length changes: w goes from -3 to -1 and isn't turned into +1, though both are the
  // same rotation.
  Quaternion p{0.0f, 0.0f, 0.0f, -3.0f};
  p.Normalize();
  EXPECT_TRUE(Quaternion::ExactlyEqual(p, (Quaternion{0.0f, 0.0f, 0.0f, -1.0f})));
}

TEST(QuaternionTest, SlerpTurnsAtConstantSpeedTheShortWay) {
  const Quaternion from = Quaternion::Euler(0.0f, 20.0f, 0.0f);
  const Quaternion to = Quaternion::Euler(0.0f, 110.0f, 0.0f);
  for (float t : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f}) {
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(from, to, t),
                             Quaternion::Euler(0.0f, 20.0f + 90.0f * t, 0.0f)))
        << "t = " << t;
  }
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(from, to, 3.0f), to));
  // Unclamped, t = 1.5 carries on past the target: 20 + 90 * 1.5 = 155.
  EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(from, to, 1.5f),
                           Quaternion::Euler(0.0f, 155.0f, 0.0f)));
  // The same target written with the other sign: still the 90 degree way, not the 270 one.
  const Quaternion negated{-to.x, -to.y, -to.z, -to.w};
  EXPECT_TRUE(
      SameRotation(Quaternion::Slerp(from, negated, 0.5f), Quaternion::Euler(0.0f, 65.0f, 0.0f)));
  // Nearly equal rotations take the straight blend without dividing by ~0.
  const Quaternion close = from * Quaternion::AngleAxis(0.001f, Vector3::up);
  // Staying at the start would miss by about 4.3e-6, above the 2e-6 bound, so the tiny half step
  // really has to be taken.
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(from, close, 0.5f),
                           from * Quaternion::AngleAxis(0.0005f, Vector3::up)));
}

TEST(QuaternionTest, LerpBlendsTheShortWayAndStaysUnit) {
  const Quaternion from = Quaternion::identity;
  const Quaternion to = Quaternion::AngleAxis(90.0f, Vector3::up);
  const Quaternion negated{-to.x, -to.y, -to.z, -to.w};
  EXPECT_TRUE(
      SameRotation(Quaternion::Lerp(from, to, 0.5f), Quaternion::AngleAxis(45.0f, Vector3::up)));
  EXPECT_TRUE(SameRotation(Quaternion::Lerp(from, negated, 0.5f),
                           Quaternion::AngleAxis(45.0f, Vector3::up)));
  EXPECT_TRUE(SameRotation(Quaternion::Lerp(from, to, 7.0f), to));
  // Without normalising, this blend has squared length about 0.877. Its turn is about 26.2
  // degrees, not 27: unlike Slerp, Lerp matches the even turn only at the ends and the middle.
  const Quaternion q = Quaternion::Lerp(from, to, 0.3f);
  EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, Tolerance);
  EXPECT_GT(Quaternion::Angle(from, Quaternion::LerpUnclamped(from, to, 1.5f)), 90.0f);
}

TEST(QuaternionTest, RotateTowardsStepsWithoutOvershoot) {
  const Quaternion from = Quaternion::identity;
  const Quaternion to = Quaternion::AngleAxis(90.0f, Vector3::right);
  EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(from, to, 30.0f),
                           Quaternion::AngleAxis(30.0f, Vector3::right)));
  EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(from, to, 200.0f), to));
  // The remaining angle is 0, so a step fraction of 5 / 0 must not reach the result.
  EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(to, to, 5.0f), to));
  // A negative step turns away from the target, 10 degrees to the far side of the start.
  EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(from, to, -10.0f),
                           Quaternion::AngleAxis(-10.0f, Vector3::right)));
}

}  // namespace
}  // namespace engine
