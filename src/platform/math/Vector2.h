/*
 * Passes small float pairs by value and computes on them inline. The struct declares the
 * operations, and most definitions follow the free operators because they are written in terms of
 * them. Lengths go through SqrMagnitude, which lets comparisons run on squares and skip the square
 * root. The functions that divide by a length first check for a zero or tiny one, so a degenerate
 * input gives a plain result instead of NaN.
 */
#pragma once
// A 2D point or direction (screen positions, UI, texture coordinates). +X right, +Y up.
//
//   x, y; zero, one, up, down, left, right
//   + - (and unary -), * and / by a float, == != (exact), compound assignment
//   Magnitude, SqrMagnitude, Normalized (zero below magnitude 1e-5), Normalize
//   Dot, Distance, Lerp (t clamped), LerpUnclamped, MoveTowards, Scale, Min, Max, ClampMagnitude,
//   Perpendicular (90 degrees counter-clockwise), Reflect, Angle (degrees), SignedAngle
//   Approximately(a, b, tolerance): every component within tolerance
//   operator<< prints "(x, y)"

#include <limits>
#include <ostream>

#include "platform/math/Mathf.h"

namespace engine {

struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;

  // Only declared here because Vector2 is still incomplete inside its own body; the constexpr
  // definitions follow the struct.
  static const Vector2 zero;
  static const Vector2 one;
  static const Vector2 up;
  static const Vector2 down;
  static const Vector2 left;
  static const Vector2 right;

  float SqrMagnitude() const { return x * x + y * y; }
  float Magnitude() const { return Mathf::Sqrt(SqrMagnitude()); }
  Vector2 Normalized() const;
  void Normalize() { *this = Normalized(); }

  constexpr Vector2& operator+=(Vector2 v) { x += v.x; y += v.y; return *this; }
  constexpr Vector2& operator-=(Vector2 v) { x -= v.x; y -= v.y; return *this; }
  // d is a copy, so v *= v.x scales both components by the old x.
  constexpr Vector2& operator*=(float d) { x *= d; y *= d; return *this; }
  constexpr Vector2& operator/=(float d) { x /= d; y /= d; return *this; }

  static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vector2 a, Vector2 b);
  static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t);
  static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t);
  static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta);
  static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
  static constexpr Vector2 Min(Vector2 a, Vector2 b);
  static constexpr Vector2 Max(Vector2 a, Vector2 b);
  static Vector2 ClampMagnitude(Vector2 v, float maxLength);
  static constexpr Vector2 Perpendicular(Vector2 v) { return {-v.y, v.x}; }
  static constexpr Vector2 Reflect(Vector2 direction, Vector2 normal);  // normal of length 1
  static float Angle(Vector2 from, Vector2 to);        // unsigned, 0..180 degrees
  static float SignedAngle(Vector2 from, Vector2 to);  // positive counter-clockwise
  static constexpr bool Approximately(Vector2 a, Vector2 b, float tolerance);
};

inline constexpr Vector2 Vector2::zero{0.0f, 0.0f};
inline constexpr Vector2 Vector2::one{1.0f, 1.0f};
inline constexpr Vector2 Vector2::up{0.0f, 1.0f};
inline constexpr Vector2 Vector2::down{0.0f, -1.0f};
inline constexpr Vector2 Vector2::left{-1.0f, 0.0f};
inline constexpr Vector2 Vector2::right{1.0f, 0.0f};

constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
constexpr Vector2 operator-(Vector2 v) { return {-v.x, -v.y}; }
constexpr Vector2 operator*(Vector2 v, float d) { return {v.x * d, v.y * d}; }
constexpr Vector2 operator*(float d, Vector2 v) { return {v.x * d, v.y * d}; }
constexpr Vector2 operator/(Vector2 v, float d) { return {v.x / d, v.y / d}; }
// Exact float comparison: 0 equals -0, and a vector holding NaN is unequal even to itself.
constexpr bool operator==(Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; }

inline Vector2 Vector2::Normalized() const {
  const float magnitude = Magnitude();
  // (3, 4) has magnitude 5 and gives (0.6, 0.8). A caller that needs a direction must handle the
  // zero result.
  return magnitude > 1e-5f ? *this / magnitude : zero;
}

inline float Vector2::Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }

constexpr Vector2 Vector2::LerpUnclamped(Vector2 a, Vector2 b, float t) {
  // t outside 0..1 extrapolates: from 0 to 10, t = 1.5 gives 15.
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

constexpr Vector2 Vector2::Lerp(Vector2 a, Vector2 b, float t) {
  return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

inline Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
  const Vector2 toTarget = target - current;
  const float sqrDistance = toTarget.SqrMagnitude();
  // Squaring loses the sign, so without the >= 0 test a delta of -10 would snap to a target 5 away
  // instead of moving away from it. The zero test also protects the division below.
  if (sqrDistance == 0.0f ||
      (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta)) {
    return target;
  }
  // From (0, 0) toward (3, 4) by 2: (0.6, 0.8) * 2 = (1.2, 1.6).
  return current + toTarget / Mathf::Sqrt(sqrDistance) * maxDistanceDelta;
}

constexpr Vector2 Vector2::Min(Vector2 a, Vector2 b) {
  return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)};
}

constexpr Vector2 Vector2::Max(Vector2 a, Vector2 b) {
  return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)};
}

inline Vector2 Vector2::ClampMagnitude(Vector2 v, float maxLength) {
  const float sqrMagnitude = v.SqrMagnitude();
  // A zero vector leaves here, so the division below never sees length 0.
  if (sqrMagnitude <= maxLength * maxLength) return v;
  return v / Mathf::Sqrt(sqrMagnitude) * maxLength;
}

constexpr Vector2 Vector2::Reflect(Vector2 direction, Vector2 normal) {
  // Flips the part along normal: (1, -1) off (0, 1) has dot -1 and becomes (1, 1).
  return direction - 2.0f * Dot(normal, direction) * normal;
}

inline float Vector2::Angle(Vector2 from, Vector2 to) {
  const float denominator = Mathf::Sqrt(from.SqrMagnitude() * to.SqrMagnitude());
  if (denominator < 1e-15f) return 0.0f;
  // Rounding can push the quotient just past 1 for parallel vectors, where the arc cosine is
  // undefined; the clamp prevents that.
  return Mathf::Acos(Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f)) * Mathf::Rad2Deg;
}

inline float Vector2::SignedAngle(Vector2 from, Vector2 to) {
  // The sign comes from the 2D cross product: right to up gives 1 * 1 - 0 * 0 = 1, hence +90.
  return Angle(from, to) * Mathf::Sign(from.x * to.y - from.y * to.x);
}

constexpr bool Vector2::Approximately(Vector2 a, Vector2 b, float tolerance) {
  // Tests a square, not a circle: with tolerance 1 a difference of (1, 1) passes although the
  // distance is about 1.41.
  return Mathf::Abs(a.x - b.x) <= tolerance && Mathf::Abs(a.y - b.y) <= tolerance;
}

inline std::ostream& operator<<(std::ostream& out, Vector2 v) {
  // max_digits10 prints enough digits to read back the same float; the caller's precision is
  // restored afterwards.
  const auto precision = out.precision(std::numeric_limits<float>::max_digits10);
  out << '(' << v.x << ", " << v.y << ')';
  out.precision(precision);
  return out;
}

}  // namespace engine
