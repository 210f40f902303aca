#pragma once
// A rotation as a unit quaternion (x, y, z, w). Rotations follow the left-handed world: a positive
// angle about an axis turns clockwise seen from the axis tip, so a yaw of 90 about +Y takes
// forward (+Z) to right (+X). A default-constructed Quaternion is the identity.
//
//   x, y, z, w; identity
//   a * b               the rotation b, then a; q * v rotates the vector v
//   a == b              approximate: Dot(a, b) > 1 - 1e-6 (so q and -q compare unequal even though
//                       they rotate alike; Angle(q, -q) is 0); ExactlyEqual compares the floats
//   Euler(x, y, z)      degrees; Z (roll) first, then X (pitch), then Y (yaw): qY * qX * qZ
//   EulerAngles()       back to degrees in [0, 360); at pitch +-90 the roll is 0 and yaw takes it
//   AngleAxis, ToAngleAxis, LookRotation, FromToRotation, Inverse, Normalize, Normalized, Dot,
//   Angle (degrees between two rotations), Lerp and Slerp (t clamped, the short way round) and
//   their Unclamped forms, RotateTowards
//   operator<< prints "(x, y, z, w)"

#include <limits>
#include <ostream>

#include "platform/math/Vector3.h"

namespace engine {

struct Quaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  static const Quaternion identity;

  // Rotation of z degrees about Z, then x about X, then y about Y (all world axes).
  static Quaternion Euler(float x, float y, float z);
  static Quaternion Euler(Vector3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
  // Angles that give this rotation back through Euler, each in [0, 360). Pitch (x) lies in
  // [0, 90] or [270, 360); at pitch +-90, where yaw and roll turn about the same axis, roll is 0.
  Vector3 EulerAngles() const;

  // angle degrees about axis (any length; a zero axis gives the identity).
  static Quaternion AngleAxis(float angle, Vector3 axis);
  // angle in [0, 360] about a unit axis; the identity gives angle 0 about right.
  void ToAngleAxis(float& angle, Vector3& axis) const;

  // The rotation taking +Z to forward with +Y turned as close to up as possible. Identity for a
  // zero forward; when up is parallel to forward, the shortest turn from +Z to forward.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up);
  // The shortest rotation taking the direction from to the direction to; identity if either is
  // zero. For opposite directions, a half turn about the axis perpendicular to from that is
  // nearest to up (nearest to right when from is vertical).
  static Quaternion FromToRotation(Vector3 from, Vector3 to);

  // The conjugate scaled by 1 / |q|^2; the zero quaternion stays zero.
  static Quaternion Inverse(Quaternion q);
  // Unit length; the identity when the magnitude is zero.
  Quaternion Normalized() const;
  void Normalize() { *this = Normalized(); }

  static constexpr float Dot(Quaternion a, Quaternion b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  // Degrees of the turn from a to b, in [0, 180]; exact for small angles too.
  static float Angle(Quaternion a, Quaternion b);

  // Normalised linear blend, the short way round; cheaper than Slerp, uneven angular speed.
  static Quaternion Lerp(Quaternion a, Quaternion b, float t);
  static Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t);
  // Constant angular speed from a (t = 0) to b (t = 1), the short way round.
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
  // from turned toward to by at most maxDegreesDelta, never past it; negative turns away.
  static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);

  static constexpr bool ExactlyEqual(Quaternion a, Quaternion b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
  }
};

inline constexpr Quaternion Quaternion::identity{0.0f, 0.0f, 0.0f, 1.0f};

// The Hamilton product: the rotation b followed by the rotation a.
constexpr Quaternion operator*(Quaternion a, Quaternion b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
          a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
          a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
          a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// v rotated by q (q of unit length).
constexpr Vector3 operator*(Quaternion q, Vector3 v) {
  const Vector3 axis{q.x, q.y, q.z};
  const Vector3 t = 2.0f * Vector3::Cross(axis, v);
  return v + q.w * t + Vector3::Cross(axis, t);
}

inline bool operator==(Quaternion a, Quaternion b) { return Quaternion::Dot(a, b) > 1.0f - 1e-6f; }

inline std::ostream& operator<<(std::ostream& out, Quaternion q) {
  const auto precision = out.precision(std::numeric_limits<float>::max_digits10);
  out << '(' << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ')';
  out.precision(precision);
  return out;
}

}  // namespace engine
