#pragma once
// A 3D point or direction in the game world: Y up, left-handed, +X right, +Z forward (into the
// screen). Cross(right, up) == forward.
//
//   x, y, z; zero, one, up, down, left, right, forward, back
//   + - (and unary -), * and / by a float, == != (exact), compound assignment
//   Magnitude, SqrMagnitude, Normalized (zero below magnitude 1e-5), Normalize
//   Dot, Cross, Distance, Lerp (t clamped), LerpUnclamped, MoveTowards, Scale (per component),
//   Project, ProjectOnPlane, Reflect, ClampMagnitude, Min, Max, Angle (degrees), SignedAngle
//   Approximately(a, b, tolerance): every component within tolerance
//   ToVector3(Vector2) puts z = 0; ToVector2(Vector3) drops z
//   operator<< prints "(x, y, z)"

#include <limits>
#include <ostream>

#include "platform/math/Mathf.h"
#include "platform/math/Vector2.h"

namespace engine {

struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  static const Vector3 zero;
  static const Vector3 one;
  static const Vector3 up;
  static const Vector3 down;
  static const Vector3 left;
  static const Vector3 right;
  static const Vector3 forward;
  static const Vector3 back;

  float SqrMagnitude() const { return x * x + y * y + z * z; }
  float Magnitude() const { return Mathf::Sqrt(SqrMagnitude()); }
  Vector3 Normalized() const;
  void Normalize() { *this = Normalized(); }

  constexpr Vector3& operator+=(Vector3 v) { x += v.x; y += v.y; z += v.z; return *this; }
  constexpr Vector3& operator-=(Vector3 v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
  constexpr Vector3& operator*=(float d) { x *= d; y *= d; z *= d; return *this; }
  constexpr Vector3& operator/=(float d) { x /= d; y /= d; z /= d; return *this; }

  static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static constexpr Vector3 Cross(Vector3 a, Vector3 b);
  static float Distance(Vector3 a, Vector3 b);
  static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t);
  static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t);
  // current moved toward target by at most maxDistanceDelta, never past it.
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta);
  static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static Vector3 Project(Vector3 v, Vector3 onNormal);  // zero when onNormal is zero
  static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal);
  static constexpr Vector3 Reflect(Vector3 direction, Vector3 normal);  // normal of length 1
  static Vector3 ClampMagnitude(Vector3 v, float maxLength);
  static constexpr Vector3 Min(Vector3 a, Vector3 b);
  static constexpr Vector3 Max(Vector3 a, Vector3 b);
  static float Angle(Vector3 from, Vector3 to);  // unsigned, 0..180 degrees; 0 if either is ~zero
  // Angle with the sign of the turn about axis: positive when clockwise seen from the axis tip,
  // as a yaw about +Y turns forward toward right.
  static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis);
  static constexpr bool Approximately(Vector3 a, Vector3 b, float tolerance);
};

inline constexpr Vector3 Vector3::zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::one{1.0f, 1.0f, 1.0f};
inline constexpr Vector3 Vector3::up{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 Vector3::down{0.0f, -1.0f, 0.0f};
inline constexpr Vector3 Vector3::left{-1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::right{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::forward{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 Vector3::back{0.0f, 0.0f, -1.0f};

constexpr Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vector3 operator-(Vector3 v) { return {-v.x, -v.y, -v.z}; }
constexpr Vector3 operator*(Vector3 v, float d) { return {v.x * d, v.y * d, v.z * d}; }
constexpr Vector3 operator*(float d, Vector3 v) { return {v.x * d, v.y * d, v.z * d}; }
constexpr Vector3 operator/(Vector3 v, float d) { return {v.x / d, v.y / d, v.z / d}; }
constexpr bool operator==(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

constexpr Vector3 ToVector3(Vector2 v) { return {v.x, v.y, 0.0f}; }
constexpr Vector2 ToVector2(Vector3 v) { return {v.x, v.y}; }

inline Vector3 Vector3::Normalized() const {
  const float magnitude = Magnitude();
  return magnitude > 1e-5f ? *this / magnitude : zero;
}

constexpr Vector3 Vector3::Cross(Vector3 a, Vector3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline float Vector3::Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }

constexpr Vector3 Vector3::LerpUnclamped(Vector3 a, Vector3 b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

constexpr Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t) {
  return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

inline Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
  const Vector3 toTarget = target - current;
  const float sqrDistance = toTarget.SqrMagnitude();
  if (sqrDistance == 0.0f ||
      (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta)) {
    return target;
  }
  return current + toTarget / Mathf::Sqrt(sqrDistance) * maxDistanceDelta;
}

inline Vector3 Vector3::Project(Vector3 v, Vector3 onNormal) {
  const float sqrMagnitude = Dot(onNormal, onNormal);
  if (sqrMagnitude < Mathf::Epsilon) return zero;
  return onNormal * (Dot(v, onNormal) / sqrMagnitude);
}

inline Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 planeNormal) {
  return v - Project(v, planeNormal);
}

constexpr Vector3 Vector3::Reflect(Vector3 direction, Vector3 normal) {
  return direction - 2.0f * Dot(normal, direction) * normal;
}

inline Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
  const float sqrMagnitude = v.SqrMagnitude();
  if (sqrMagnitude <= maxLength * maxLength) return v;
  return v / Mathf::Sqrt(sqrMagnitude) * maxLength;
}

constexpr Vector3 Vector3::Min(Vector3 a, Vector3 b) {
  return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
}

constexpr Vector3 Vector3::Max(Vector3 a, Vector3 b) {
  return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
}

inline float Vector3::Angle(Vector3 from, Vector3 to) {
  const float denominator = Mathf::Sqrt(from.SqrMagnitude() * to.SqrMagnitude());
  if (denominator < 1e-15f) return 0.0f;
  return Mathf::Acos(Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f)) * Mathf::Rad2Deg;
}

inline float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
  return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
}

constexpr bool Vector3::Approximately(Vector3 a, Vector3 b, float tolerance) {
  return Mathf::Abs(a.x - b.x) <= tolerance && Mathf::Abs(a.y - b.y) <= tolerance &&
         Mathf::Abs(a.z - b.z) <= tolerance;
}

inline std::ostream& operator<<(std::ostream& out, Vector3 v) {
  const auto precision = out.precision(std::numeric_limits<float>::max_digits10);
  out << '(' << v.x << ", " << v.y << ", " << v.z << ')';
  out.precision(precision);
  return out;
}

}  // namespace engine
