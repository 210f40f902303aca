#pragma once
// Float helpers and constants for game code. Angles are in degrees unless a name says radians;
// Sin, Cos, Tan and the inverse functions work in radians like the C library.
//
//   PI, Deg2Rad, Rad2Deg, Infinity, NegativeInfinity
//   Epsilon                  the smallest positive float (a denormal), not a tolerance
//   Approximately(a, b)      equal within a relative 1e-6, or both within 8 * Epsilon of each other
//   Abs, Min, Max, Clamp, Clamp01, Sign (1 for 0), Sqrt, Pow, Exp, Log, trigonometry
//   Floor, Ceil, Round (halves to even), FloorToInt, CeilToInt, RoundToInt (saturating, NaN -> 0)
//   Lerp (t clamped), LerpUnclamped, InverseLerp, SmoothStep, MoveTowards
//   Repeat, PingPong, DeltaAngle, LerpAngle, MoveTowardsAngle

#include <cmath>
#include <limits>

namespace engine::Mathf {

inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
inline constexpr float Infinity = std::numeric_limits<float>::infinity();
inline constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();
inline constexpr float Epsilon = std::numeric_limits<float>::denorm_min();

constexpr float Abs(float f) { return f < 0.0f ? -f : f; }
constexpr int Abs(int value) { return value < 0 ? -value : value; }
constexpr float Min(float a, float b) { return a < b ? a : b; }
constexpr int Min(int a, int b) { return a < b ? a : b; }
constexpr float Max(float a, float b) { return a > b ? a : b; }
constexpr int Max(int a, int b) { return a > b ? a : b; }

// The bounds are not swapped: with min > max the result is min for small values, else max.
constexpr float Clamp(float value, float min, float max) {
  return value < min ? min : (value > max ? max : value);
}
constexpr int Clamp(int value, int min, int max) {
  return value < min ? min : (value > max ? max : value);
}
constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

// 1 for zero (either sign) and positive values, -1 for negative ones.
constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

// Zero counts as approximately equal exactly to the values with |x| < 8 * Epsilon (about 1.1e-44),
// so 0 matches 0 and the smallest denormals, but not 1e-40.
constexpr bool Approximately(float a, float b) {
  return Abs(b - a) < Max(0.000001f * Max(Abs(a), Abs(b)), Epsilon * 8.0f);
}

inline float Sqrt(float f) { return std::sqrt(f); }
inline float Pow(float f, float p) { return std::pow(f, p); }
inline float Exp(float power) { return std::exp(power); }
inline float Log(float f) { return std::log(f); }  // natural logarithm
inline float Sin(float radians) { return std::sin(radians); }
inline float Cos(float radians) { return std::cos(radians); }
inline float Tan(float radians) { return std::tan(radians); }
inline float Asin(float f) { return std::asin(f); }
inline float Acos(float f) { return std::acos(f); }
inline float Atan(float f) { return std::atan(f); }
inline float Atan2(float y, float x) { return std::atan2(y, x); }
inline float Floor(float f) { return std::floor(f); }
inline float Ceil(float f) { return std::ceil(f); }

// Nearest whole number; a value exactly halfway goes to the even neighbour (2.5 -> 2, 3.5 -> 4),
// whatever the current floating-point rounding mode.
inline float Round(float f) {
  const float low = std::floor(f);
  const float fraction = f - low;  // exact below 2^23; larger floats are whole already
  if (fraction < 0.5f) return low;
  if (fraction > 0.5f) return low + 1.0f;
  return std::fmod(low, 2.0f) == 0.0f ? low : low + 1.0f;
}

namespace detail {
// Whole float to int without undefined behaviour: out-of-range values saturate, NaN gives 0.
inline int SaturatingToInt(float whole) {
  if (std::isnan(whole)) return 0;
  if (whole >= 2147483648.0f) return std::numeric_limits<int>::max();
  if (whole < -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(whole);
}
}  // namespace detail

inline int FloorToInt(float f) { return detail::SaturatingToInt(std::floor(f)); }
inline int CeilToInt(float f) { return detail::SaturatingToInt(std::ceil(f)); }
inline int RoundToInt(float f) { return detail::SaturatingToInt(Round(f)); }

constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
constexpr float Lerp(float a, float b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }

// Where value lies between a and b as 0..1 (clamped); 0 when a == b.
constexpr float InverseLerp(float a, float b, float value) {
  return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
}

// Hermite ease between from and to; t is clamped.
constexpr float SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  t = -2.0f * t * t * t + 3.0f * t * t;
  return to * t + from * (1.0f - t);
}

// current moved toward target by at most maxDelta, never past it; a negative maxDelta moves away.
constexpr float MoveTowards(float current, float target, float maxDelta) {
  if (Abs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

// t wrapped into [0, length] (length > 0): Repeat(370, 360) == 10, Repeat(-10, 360) == 350.
inline float Repeat(float t, float length) {
  return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

// t bounced between 0 and length: 0, 1, ..., length, ..., 1, 0, ...
inline float PingPong(float t, float length) {
  t = Repeat(t, length * 2.0f);
  return length - Abs(t - length);
}

// The shortest signed difference target - current in degrees, in [-180, 180].
inline float DeltaAngle(float current, float target) {
  float delta = Repeat(target - current, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  return delta;
}

// Lerp for angles in degrees that goes the short way round (t clamped); the result is not wrapped.
inline float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

// MoveTowards for angles in degrees, the short way round.
inline float MoveTowardsAngle(float current, float target, float maxDelta) {
  const float delta = DeltaAngle(current, target);
  if (-maxDelta < delta && delta < maxDelta) return target;
  return MoveTowards(current, current + delta, maxDelta);
}

}  // namespace engine::Mathf
