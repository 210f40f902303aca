#pragma once
// A 4x4 transform for column vectors (p' = M * p), stored column-major: m[column * 4 + row], the
// layout the renderer uploads without transposing.
//
// Camera convention: camera space is the camera's own left-handed frame (+X right, +Y up, +Z the
// viewing direction), so the view matrix is simply the inverse of the camera's transform, with
// no flip. Perspective and Ortho map that space to OpenGL clip space: x and y in [-w, w] with +X
// right and +Y up on screen, depth z in [-w, w] from the near plane (-1 after the divide) to the
// far plane (+1), and w = camera-space z, positive in front of the camera.
//
//   m; identity, zero; (row, column) element access
//   a * b (b applied first), M * Vector4, == != (exact), Approximately(a, b, tolerance)
//   MultiplyPoint (with the projective divide), MultiplyPoint3x4 (affine), MultiplyVector (no
//   translation); GetColumn, SetColumn, GetRow, SetRow, GetPosition
//   Translate, Rotate, Scale, TRS (scale, then rotation, then translation)
//   Inverse (zero matrix when singular), TryInverse (nullopt when singular), Transpose, Determinant
//   Perspective, Ortho, LookAt (the view matrix)
//   operator<< prints the four rows

#include <array>
#include <cassert>
#include <optional>
#include <ostream>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/math/Vector4.h"

namespace engine {

struct Matrix4x4 {
  std::array<float, 16> m{};  // column-major

  static const Matrix4x4 identity;
  static const Matrix4x4 zero;

  // Element at row, column (0..3, checked by assert).
  constexpr float operator()(int row, int column) const { return m[Index(row, column)]; }
  constexpr float& operator()(int row, int column) { return m[Index(row, column)]; }

  constexpr Vector4 GetColumn(int column) const;
  constexpr void SetColumn(int column, Vector4 v);
  constexpr Vector4 GetRow(int row) const;
  constexpr void SetRow(int row, Vector4 v);
  constexpr Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }  // the translation

  // The point transformed and divided by the resulting w (for projections). A w of 0 (a point on
  // the camera plane under a perspective) gives non-finite components.
  Vector3 MultiplyPoint(Vector3 point) const;
  // The point transformed by the upper 3x4 part (affine transforms: no divide, faster).
  constexpr Vector3 MultiplyPoint3x4(Vector3 point) const;
  // The direction transformed by the upper 3x3 part, without translation.
  constexpr Vector3 MultiplyVector(Vector3 vector) const;

  constexpr Matrix4x4 Transpose() const;
  float Determinant() const;
  // The inverse, or the zero matrix when the matrix is singular (determinant 0, e.g. a zero
  // scale); use TryInverse to tell the two apart.
  Matrix4x4 Inverse() const;
  std::optional<Matrix4x4> TryInverse() const;

  static constexpr Matrix4x4 Translate(Vector3 position);
  static Matrix4x4 Rotate(Quaternion rotation);  // rotation should be of unit length
  static constexpr Matrix4x4 Scale(Vector3 scale);
  // Translate(position) * Rotate(rotation) * Scale(scale).
  static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);

  // Projection from camera space (see above). fovY is the full vertical angle in degrees, aspect
  // is width / height; needs 0 < nearPlane < farPlane.
  static Matrix4x4 Perspective(float fovY, float aspect, float nearPlane, float farPlane);
  // Parallel projection of the camera-space box [left, right] x [bottom, top] x [near, far].
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float nearPlane,
                         float farPlane);
  // The view matrix of a camera at eye looking at target: world to camera space, the inverse of
  // TRS(eye, Quaternion::LookRotation(target - eye, up), one). Same fallbacks as LookRotation.
  static Matrix4x4 LookAt(Vector3 eye, Vector3 target, Vector3 up = Vector3::up);

  static constexpr bool Approximately(const Matrix4x4& a, const Matrix4x4& b, float tolerance);

 private:
  static constexpr int Index(int row, int column) {
    assert(row >= 0 && row < 4 && column >= 0 && column < 4);
    return column * 4 + row;
  }
};

inline constexpr Matrix4x4 Matrix4x4::identity{{1.0f, 0.0f, 0.0f, 0.0f,  //
                                                0.0f, 1.0f, 0.0f, 0.0f,  //
                                                0.0f, 0.0f, 1.0f, 0.0f,  //
                                                0.0f, 0.0f, 0.0f, 1.0f}};
inline constexpr Matrix4x4 Matrix4x4::zero{};

constexpr Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
  Matrix4x4 result;
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a(row, k) * b(k, column);
      result(row, column) = sum;
    }
  }
  return result;
}

constexpr Vector4 operator*(const Matrix4x4& a, Vector4 v) {
  return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z + a(0, 3) * v.w,
          a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z + a(1, 3) * v.w,
          a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z + a(2, 3) * v.w,
          a(3, 0) * v.x + a(3, 1) * v.y + a(3, 2) * v.z + a(3, 3) * v.w};
}

constexpr bool operator==(const Matrix4x4& a, const Matrix4x4& b) { return a.m == b.m; }

constexpr Vector4 Matrix4x4::GetColumn(int column) const {
  return {(*this)(0, column), (*this)(1, column), (*this)(2, column), (*this)(3, column)};
}

constexpr void Matrix4x4::SetColumn(int column, Vector4 v) {
  (*this)(0, column) = v.x;
  (*this)(1, column) = v.y;
  (*this)(2, column) = v.z;
  (*this)(3, column) = v.w;
}

constexpr Vector4 Matrix4x4::GetRow(int row) const {
  return {(*this)(row, 0), (*this)(row, 1), (*this)(row, 2), (*this)(row, 3)};
}

constexpr void Matrix4x4::SetRow(int row, Vector4 v) {
  (*this)(row, 0) = v.x;
  (*this)(row, 1) = v.y;
  (*this)(row, 2) = v.z;
  (*this)(row, 3) = v.w;
}

constexpr Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
  const Matrix4x4& a = *this;
  return {a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2) * p.z + a(0, 3),
          a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2) * p.z + a(1, 3),
          a(2, 0) * p.x + a(2, 1) * p.y + a(2, 2) * p.z + a(2, 3)};
}

constexpr Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  const Matrix4x4& a = *this;
  return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z,
          a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z,
          a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z};
}

constexpr Matrix4x4 Matrix4x4::Transpose() const {
  Matrix4x4 result;
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) result(row, column) = (*this)(column, row);
  }
  return result;
}

constexpr Matrix4x4 Matrix4x4::Translate(Vector3 position) {
  Matrix4x4 result = identity;
  result.SetColumn(3, {position.x, position.y, position.z, 1.0f});
  return result;
}

constexpr Matrix4x4 Matrix4x4::Scale(Vector3 scale) {
  Matrix4x4 result = identity;
  result(0, 0) = scale.x;
  result(1, 1) = scale.y;
  result(2, 2) = scale.z;
  return result;
}

constexpr bool Matrix4x4::Approximately(const Matrix4x4& a, const Matrix4x4& b, float tolerance) {
  for (int i = 0; i < 16; ++i) {
    if (!(Mathf::Abs(a.m[i] - b.m[i]) <= tolerance)) return false;
  }
  return true;
}

std::ostream& operator<<(std::ostream& out, const Matrix4x4& matrix);

}  // namespace engine
