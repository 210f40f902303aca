/*
 * Treats four floats as one plain vector, with w counted like the other components in lengths, dot
 * products and comparisons. The arithmetic is therefore consistent for homogeneous values:
 * subtracting two points leaves w = 0, a direction, and adding a direction to a point keeps w = 1.
 * The compound assignments and most named functions are defined after the free operators they
 * reuse. Conversions to and from Vector3 are where w is supplied or discarded.
 */
#pragma once
// Four floats: homogeneous points (w = 1) and directions (w = 0), matrix rows and columns.
//
//   x, y, z, w; zero, one
//   + - (and unary -), * and / by a float, == != (exact), compound assignment
//   Magnitude, SqrMagnitude, Normalized (zero below magnitude 1e-5), Normalize
//   Dot, Distance, Lerp (t clamped), LerpUnclamped, Scale (per component), Min, Max
//   Approximately(a, b, tolerance): every component within tolerance
//   ToVector4(Vector3, w) and ToVector3(Vector4) (drops w, no divide)
//   operator<< prints "(x, y, z, w)"

#include <limits>
#include <ostream>

#include "platform/math/Mathf.h"
#include "platform/math/Vector3.h"

namespace engine {

struct Vector4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  // Defaults to 0, so a default Vector4 equals zero and acts as a direction, not a point.
  float w = 0.0f;

  static const Vector4 zero;
  static const Vector4 one;

  // Includes w, so the point (0, 0, 0, 1) has length 1, not 0.
  float SqrMagnitude() const { return x * x + y * y + z * z + w * w; }
  float Magnitude() const { return Mathf::Sqrt(SqrMagnitude()); }
  Vector4 Normalized() const;
  void Normalize() { *this = Normalized(); }

  // Only declared here: the bodies call the free operators, which need the complete type and come
  // later.
  constexpr Vector4& operator+=(Vector4 v);
  constexpr Vector4& operator-=(Vector4 v);
  constexpr Vector4& operator*=(float d);
  constexpr Vector4& operator/=(float d);

  static constexpr float Dot(Vector4 a, Vector4 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  static float Distance(Vector4 a, Vector4 b);
  static constexpr Vector4 LerpUnclamped(Vector4 a, Vector4 b, float t);
  static constexpr Vector4 Lerp(Vector4 a, Vector4 b, float t);
  static constexpr Vector4 Scale(Vector4 a, Vector4 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
  }
  static constexpr Vector4 Min(Vector4 a, Vector4 b);
  static constexpr Vector4 Max(Vector4 a, Vector4 b);
  static constexpr bool Approximately(Vector4 a, Vector4 b, float tolerance);
};

inline constexpr Vector4 Vector4::zero{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Vector4 Vector4::one{1.0f, 1.0f, 1.0f, 1.0f};

constexpr Vector4 operator+(Vector4 a, Vector4 b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
constexpr Vector4 operator-(Vector4 a, Vector4 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
constexpr Vector4 operator-(Vector4 v) { return {-v.x, -v.y, -v.z, -v.w}; }
constexpr Vector4 operator*(Vector4 v, float d) { return {v.x * d, v.y * d, v.z * d, v.w * d}; }
constexpr Vector4 operator*(float d, Vector4 v) { return {v.x * d, v.y * d, v.z * d, v.w * d}; }
// The divisor is not checked; dividing by 0 follows float rules and gives infinities or NaN.
constexpr Vector4 operator/(Vector4 v, float d) { return {v.x / d, v.y / d, v.z / d, v.w / d}; }
constexpr bool operator==(Vector4 a, Vector4 b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

constexpr Vector4& Vector4::operator+=(Vector4 v) { return *this = *this + v; }
constexpr Vector4& Vector4::operator-=(Vector4 v) { return *this = *this - v; }
constexpr Vector4& Vector4::operator*=(float d) { return *this = *this * d; }
constexpr Vector4& Vector4::operator/=(float d) { return *this = *this / d; }

// w has no default, so each caller decides between point and direction.
constexpr Vector4 ToVector4(Vector3 v, float w) { return {v.x, v.y, v.z, w}; }
// (2, 4, 6, 2) gives (2, 4, 6), not (1, 2, 3); divide by w first when a projected point is wanted.
constexpr Vector3 ToVector3(Vector4 v) { return {v.x, v.y, v.z}; }

inline Vector4 Vector4::Normalized() const {
  const float magnitude = Magnitude();
  // Scales w too: (3, 0, 0, 4) becomes (0.6, 0, 0, 0.8), so this is no way to normalise the xyz
  // part of a point.
  return magnitude > 1e-5f ? *this / magnitude : zero;
}

// For two points the w terms cancel and this is the 3D distance; mixing a point with a direction
// adds their w difference of 1.
inline float Vector4::Distance(Vector4 a, Vector4 b) { return (a - b).Magnitude(); }

constexpr Vector4 Vector4::LerpUnclamped(Vector4 a, Vector4 b, float t) {
  // Blending two points keeps w at 1, since 1 + (1 - 1) * t = 1 for finite t.
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
          a.w + (b.w - a.w) * t};
}

constexpr Vector4 Vector4::Lerp(Vector4 a, Vector4 b, float t) {
  return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

constexpr Vector4 Vector4::Min(Vector4 a, Vector4 b) {
  // Picks per component, so the result can mix a and b: (1, 5, 0, 1) and (2, 3, 0, 1) give (1, 3,
  // 0, 1).
  return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z), Mathf::Min(a.w, b.w)};
}

constexpr Vector4 Vector4::Max(Vector4 a, Vector4 b) {
  return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z), Mathf::Max(a.w, b.w)};
}

constexpr bool Vector4::Approximately(Vector4 a, Vector4 b, float tolerance) {
  // The limit is inclusive and applies to w as well; a NaN component makes the test fail.
  return Mathf::Abs(a.x - b.x) <= tolerance && Mathf::Abs(a.y - b.y) <= tolerance &&
         Mathf::Abs(a.z - b.z) <= tolerance && Mathf::Abs(a.w - b.w) <= tolerance;
}

inline std::ostream& operator<<(std::ostream& out, Vector4 v) {
  // precision() returns the old setting, which is put back so that later output on the stream is
  // unaffected.
  const auto precision = out.precision(std::numeric_limits<float>::max_digits10);
  out << '(' << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ')';
  out.precision(precision);
  return out;
}

}  // namespace engine
