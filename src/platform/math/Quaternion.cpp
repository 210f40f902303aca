#include "platform/math/Quaternion.h"

#include <cmath>

namespace engine {
namespace {

// Euler conversions work in double so that round trips stay well inside float precision.
struct QuaternionD {
  double x, y, z, w;
};

constexpr double DegToRad = 3.14159265358979323846 / 180.0;
constexpr double RadToDeg = 180.0 / 3.14159265358979323846;

// Below this cosine of the pitch, yaw and roll turn about one axis (gimbal lock) and roll is set
// to 0. Above the float noise of an exact +-90 pitch; the rotation error it allows is < 0.001 deg.
constexpr double GimbalLockCosine = 1e-6;

QuaternionD Multiply(const QuaternionD& a, const QuaternionD& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
          a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
          a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
          a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

QuaternionD AboutX(double radians) { return {std::sin(radians / 2), 0, 0, std::cos(radians / 2)}; }
QuaternionD AboutY(double radians) { return {0, std::sin(radians / 2), 0, std::cos(radians / 2)}; }
QuaternionD AboutZ(double radians) { return {0, 0, std::sin(radians / 2), std::cos(radians / 2)}; }

Quaternion ToFloat(const QuaternionD& q) {
  return {static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z),
          static_cast<float>(q.w)};
}

// radians to degrees in [0, 360), also after rounding to float.
float WrappedDegrees(double radians) {
  double degrees = std::fmod(radians * RadToDeg, 360.0);
  if (degrees < 0) degrees += 360.0;
  const float result = static_cast<float>(degrees);
  return result >= 360.0f ? 0.0f : result;
}

// The rotation whose matrix has the columns right, up and forward (orthonormal).
Quaternion FromBasis(Vector3 right, Vector3 up, Vector3 forward) {
  const float m00 = right.x, m01 = up.x, m02 = forward.x;
  const float m10 = right.y, m11 = up.y, m12 = forward.y;
  const float m20 = right.z, m21 = up.z, m22 = forward.z;
  const float trace = m00 + m11 + m22;
  Quaternion q;
  if (trace > 0.0f) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;  // 4w
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;  // 4x
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;  // 4y
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;  // 4z
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

}  // namespace

Quaternion Quaternion::Euler(float x, float y, float z) {
  const QuaternionD yaw = AboutY(y * DegToRad);
  const QuaternionD pitch = AboutX(x * DegToRad);
  const QuaternionD roll = AboutZ(z * DegToRad);
  return ToFloat(Multiply(Multiply(yaw, pitch), roll));
}

Vector3 Quaternion::EulerAngles() const {
  const double norm = std::sqrt(double{x} * x + double{y} * y + double{z} * z + double{w} * w);
  if (norm == 0.0) return Vector3::zero;
  const QuaternionD q{x / norm, y / norm, z / norm, w / norm};

  // The rotation matrix of Ry(yaw) * Rx(pitch) * Rz(roll) has m12 = -sin(pitch),
  // m02 = sin(yaw) cos(pitch) and m22 = cos(yaw) cos(pitch).
  const double m02 = 2 * (q.x * q.z + q.w * q.y);
  const double m12 = 2 * (q.y * q.z - q.w * q.x);
  const double m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
  const double cosPitch = std::hypot(m02, m22);
  const double pitch = std::atan2(-m12, cosPitch);

  double yaw;
  if (cosPitch > GimbalLockCosine) {
    yaw = std::atan2(m02, m22);
  } else {
    // Looking straight up or down: m00 = cos(yaw -+ roll), m01 = +-sin(yaw -+ roll); roll := 0.
    const double m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
    const double m01 = 2 * (q.x * q.y - q.w * q.z);
    yaw = m12 < 0 ? std::atan2(m01, m00) : std::atan2(-m01, m00);
  }

  // Roll is what is left after undoing yaw and pitch, so the three always rebuild q.
  const QuaternionD yawPitch = Multiply(AboutY(yaw), AboutX(pitch));
  const QuaternionD undo{-yawPitch.x, -yawPitch.y, -yawPitch.z, yawPitch.w};
  const QuaternionD rest = Multiply(undo, q);
  const double roll = 2 * std::atan2(rest.z, rest.w);

  return {WrappedDegrees(pitch), WrappedDegrees(yaw), WrappedDegrees(roll)};
}

Quaternion Quaternion::AngleAxis(float angle, Vector3 axis) {
  const float magnitude = axis.Magnitude();
  if (magnitude == 0.0f) return identity;
  const float half = angle * Mathf::Deg2Rad * 0.5f;
  const Vector3 v = axis * (std::sin(half) / magnitude);
  return {v.x, v.y, v.z, std::cos(half)};
}

void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const {
  const Quaternion q = Normalized();
  const Vector3 v{q.x, q.y, q.z};
  const float sinHalf = v.Magnitude();
  angle = 2.0f * std::atan2(sinHalf, q.w) * Mathf::Rad2Deg;
  axis = sinHalf > 1e-7f ? v / sinHalf : Vector3::right;
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  const Vector3 f = forward.Normalized();
  if (f == Vector3::zero) return identity;
  const Vector3 r = Vector3::Cross(up, f).Normalized();
  if (r == Vector3::zero) return FromToRotation(Vector3::forward, f);
  return FromBasis(r, Vector3::Cross(f, r), f);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  const double fromLength = std::sqrt(double{from.x} * from.x + double{from.y} * from.y +
                                      double{from.z} * from.z);
  const double toLength =
      std::sqrt(double{to.x} * to.x + double{to.y} * to.y + double{to.z} * to.z);
  if (fromLength == 0.0 || toLength == 0.0) return identity;
  const double ax = from.x / fromLength, ay = from.y / fromLength, az = from.z / fromLength;
  const double bx = to.x / toLength, by = to.y / toLength, bz = to.z / toLength;
  const double dot = ax * bx + ay * by + az * bz;

  if (dot < -1.0 + 1e-12) {
    // Opposite: a half turn about the perpendicular axis nearest to up, so that forward to back
    // is a yaw; nearest to right when from is vertical.
    QuaternionD axis{-ax * ay, 1.0 - ay * ay, -az * ay, 0.0};  // its y is its squared length
    if (axis.y < 1e-6) axis = {1.0 - ax * ax, -ay * ax, -az * ax, 0.0};
    const double norm = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    return ToFloat({axis.x / norm, axis.y / norm, axis.z / norm, 0.0});
  }
  // Half-way quaternion: (a x b, 1 + a . b) normalised.
  const QuaternionD q{ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx, 1.0 + dot};
  const double norm = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  return ToFloat({q.x / norm, q.y / norm, q.z / norm, q.w / norm});
}

Quaternion Quaternion::Inverse(Quaternion q) {
  const float sqrMagnitude = Dot(q, q);
  if (sqrMagnitude == 0.0f) return q;
  return {-q.x / sqrMagnitude, -q.y / sqrMagnitude, -q.z / sqrMagnitude, q.w / sqrMagnitude};
}

Quaternion Quaternion::Normalized() const {
  const float magnitude = std::sqrt(Dot(*this, *this));
  if (magnitude < Mathf::Epsilon) return identity;
  return {x / magnitude, y / magnitude, z / magnitude, w / magnitude};
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  // The turn between them is Inverse(a) * b; its half-angle is atan2(|xyz|, |w|).
  const Quaternion delta = Quaternion{-a.x, -a.y, -a.z, a.w} * b;
  const float sinHalf = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
  return 2.0f * std::atan2(sinHalf, std::fabs(delta.w)) * Mathf::Rad2Deg;
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
  return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t) {
  if (Dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
  return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                    a.w + (b.w - a.w) * t}
      .Normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  float cosAngle = Dot(a, b);
  if (cosAngle < 0.0f) {
    b = {-b.x, -b.y, -b.z, -b.w};
    cosAngle = -cosAngle;
  }
  // Nearly the same rotation: sin(angle) is too small to divide by, and a straight blend is exact
  // enough.
  if (cosAngle > 0.9995f) {
    return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                      a.w + (b.w - a.w) * t}
        .Normalized();
  }
  const float angle = std::acos(Mathf::Min(cosAngle, 1.0f));
  const float sinAngle = std::sin(angle);
  const float wa = std::sin((1.0f - t) * angle) / sinAngle;
  const float wb = std::sin(t * angle) / sinAngle;
  return Quaternion{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z,
                    wa * a.w + wb * b.w}
      .Normalized();
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
  const float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

}  // namespace engine
