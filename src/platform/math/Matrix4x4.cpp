/*
 * Builds rotation, object, projection and view matrices, and computes determinants, inverses and
 * divided points. Determinant and TryInverse share one set of 2x2 minors worked out in double, and
 * Inverse only wraps TryInverse. TRS and LookAt both start from Rotate, so they depend on it
 * yielding an orthonormal 3x3 part. Nothing is cached: each call works from the current elements.
 */
#include "platform/math/Matrix4x4.h"

#include <cmath>

namespace engine {
namespace {

// Cofactor sums for the determinant and the inverse, in double: a float determinant of a
// well-scaled matrix can lose most of its digits to cancellation.
struct Cofactors {
  double a[4][4];  // a[row][column]
  // Both sets run through the column pairs 01, 02, 03, 12, 13, 23 in that order, so s[i] and c[5 -
  // i] cover complementary columns.
  double s0, s1, s2, s3, s4, s5;  // 2x2 minors of rows 0 and 1
  double c0, c1, c2, c3, c4, c5;  // 2x2 minors of rows 2 and 3
  double determinant;

  explicit Cofactors(const Matrix4x4& matrix) {
    for (int row = 0; row < 4; ++row) {
      for (int column = 0; column < 4; ++column) a[row][column] = matrix(row, column);
    }
    s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
    s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
    s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
    s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
    c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
    c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
    c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
    c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
    c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
    c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];
    // Laplace expansion along the top two rows: each minor times its complement, with the sign
    // given by the column pair. Identity has s0 = c5 = 1 and the rest 0, giving 1.
    determinant = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  }
};

}  // namespace

// Narrowing can turn a tiny determinant into 0: a uniform scale of 1e-16 has 1e-48, yet TryInverse
// still inverts it.
float Matrix4x4::Determinant() const { return static_cast<float>(Cofactors(*this).determinant); }

std::optional<Matrix4x4> Matrix4x4::TryInverse() const {
  const Cofactors k(*this);
  if (k.determinant == 0.0) return std::nullopt;
  const auto& a = k.a;
  // The adjugate, that is the cofactors already transposed. Columns 0 and 1 use the minors of the
  // lower rows, columns 2 and 3 those of the upper rows.
  const double inverse[4][4] = {
      {a[1][1] * k.c5 - a[1][2] * k.c4 + a[1][3] * k.c3,
       -a[0][1] * k.c5 + a[0][2] * k.c4 - a[0][3] * k.c3,
       a[3][1] * k.s5 - a[3][2] * k.s4 + a[3][3] * k.s3,
       -a[2][1] * k.s5 + a[2][2] * k.s4 - a[2][3] * k.s3},
      {-a[1][0] * k.c5 + a[1][2] * k.c2 - a[1][3] * k.c1,
       a[0][0] * k.c5 - a[0][2] * k.c2 + a[0][3] * k.c1,
       -a[3][0] * k.s5 + a[3][2] * k.s2 - a[3][3] * k.s1,
       a[2][0] * k.s5 - a[2][2] * k.s2 + a[2][3] * k.s1},
      {a[1][0] * k.c4 - a[1][1] * k.c2 + a[1][3] * k.c0,
       -a[0][0] * k.c4 + a[0][1] * k.c2 - a[0][3] * k.c0,
       a[3][0] * k.s4 - a[3][1] * k.s2 + a[3][3] * k.s0,
       -a[2][0] * k.s4 + a[2][1] * k.s2 - a[2][3] * k.s0},
      {-a[1][0] * k.c3 + a[1][1] * k.c1 - a[1][2] * k.c0,
       a[0][0] * k.c3 - a[0][1] * k.c1 + a[0][2] * k.c0,
       -a[3][0] * k.s3 + a[3][1] * k.s1 - a[3][2] * k.s0,
       a[2][0] * k.s3 - a[2][1] * k.s1 + a[2][2] * k.s0}};
  Matrix4x4 result;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      const float value = static_cast<float>(inverse[row][column] / k.determinant);
      // A determinant too small for float leaves entries that do not fit: singular in practice.
      if (!std::isfinite(value)) return std::nullopt;
      result(row, column) = value;
    }
  }
  return result;
}

Matrix4x4 Matrix4x4::Inverse() const { return TryInverse().value_or(zero); }

// q is not normalised here, so another length would distort the result. A 90 degree yaw has y = w
// = 0.7071, so wy = yy = 0.5 and column 2 becomes (1, 0, 0): +Z turns to +X.
Matrix4x4 Matrix4x4::Rotate(Quaternion q) {
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  Matrix4x4 result = identity;
  result(0, 0) = 1.0f - 2.0f * (yy + zz);
  result(0, 1) = 2.0f * (xy - wz);
  result(0, 2) = 2.0f * (xz + wy);
  result(1, 0) = 2.0f * (xy + wz);
  result(1, 1) = 1.0f - 2.0f * (xx + zz);
  result(1, 2) = 2.0f * (yz - wx);
  result(2, 0) = 2.0f * (xz - wy);
  result(2, 1) = 2.0f * (yz + wx);
  result(2, 2) = 1.0f - 2.0f * (xx + yy);
  return result;
}

Matrix4x4 Matrix4x4::TRS(Vector3 position, Quaternion rotation, Vector3 scale) {
  Matrix4x4 result = Rotate(rotation);
  // Scaling the columns equals multiplying by Scale on the right, so scale acts along the object's
  // own axes before rotation.
  result.SetColumn(0, result.GetColumn(0) * scale.x);
  result.SetColumn(1, result.GetColumn(1) * scale.y);
  result.SetColumn(2, result.GetColumn(2) * scale.z);
  result.SetColumn(3, {position.x, position.y, position.z, 1.0f});
  return result;
}

Matrix4x4 Matrix4x4::Perspective(float fovY, float aspect, float nearPlane, float farPlane) {
  const float focal = 1.0f / std::tan(fovY * Mathf::Deg2Rad * 0.5f);
  const float depth = farPlane - nearPlane;
  // Starts from zeros, not identity, because (3, 3) must stay 0 for w to be z alone. With near 1
  // and far 3 the depth row is 2z - 3: z = 1 gives -1 / 1, z = 3 gives 3 / 3.
  Matrix4x4 result;
  result(0, 0) = focal / aspect;
  result(1, 1) = focal;
  result(2, 2) = (farPlane + nearPlane) / depth;
  result(2, 3) = -2.0f * farPlane * nearPlane / depth;
  result(3, 2) = 1.0f;  // w = camera-space z
  return result;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float nearPlane,
                           float farPlane) {
  // Identity keeps w at 1, so no divide is needed. Left 0 and right 10 give x * 0.2 - 1, mapping 0
  // to -1 and 10 to 1. Opposite bounds must differ, as their differences are divisors.
  Matrix4x4 result = identity;
  result(0, 0) = 2.0f / (right - left);
  result(1, 1) = 2.0f / (top - bottom);
  result(2, 2) = 2.0f / (farPlane - nearPlane);
  result(0, 3) = -(right + left) / (right - left);
  result(1, 3) = -(top + bottom) / (top - bottom);
  result(2, 3) = -(farPlane + nearPlane) / (farPlane - nearPlane);
  return result;
}

Matrix4x4 Matrix4x4::LookAt(Vector3 eye, Vector3 target, Vector3 up) {
  // A rigid transform inverts as the transposed rotation after the negated translation.
  const Matrix4x4 rotation = Rotate(Quaternion::LookRotation(target - eye, up));
  Matrix4x4 result = rotation.Transpose();
  // For an eye at (0, 0, -10) looking at the origin the rotation is identity and the offset (0, 0,
  // 10), placing the origin 10 units ahead.
  const Vector3 offset = result.MultiplyVector(-eye);
  result.SetColumn(3, {offset.x, offset.y, offset.z, 1.0f});
  return result;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 point) const {
  const Vector4 p = *this * Vector4{point.x, point.y, point.z, 1.0f};
  return Vector3{p.x, p.y, p.z} / p.w;
}

std::ostream& operator<<(std::ostream& out, const Matrix4x4& matrix) {
  for (int row = 0; row < 4; ++row) {
    out << (row == 0 ? "" : "\n") << matrix.GetRow(row);
  }
  return out;
}

}  // namespace engine
