/*
 * Checks 4x4 matrices from storage order up to camera projection. A shared set of sample
 * transforms feeds the tests of composition and inversion, which compare a matrix with the same
 * result worked out from position, rotation and scale. The camera tests share a fixture that sends
 * world points through view and then projection, and check the clip space values before and after
 * division by w. Points are columns to the right of the matrix, so in a product the right factor
 * acts first.
 */
#include "platform/math/Matrix4x4.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace engine {
namespace {

// An absolute tolerance per component, wide enough for float rounding at coordinates of some tens
// of units.
constexpr float Tolerance = 1e-4f;

struct Trs {
  Vector3 position;
  Quaternion rotation;
  Vector3 scale;
};

// A fixed set of transforms with mixed, negative and uneven scales.
std::vector<Trs> SampleTransforms() {
  // The fixed seed repeats the same raw numbers on each run; dividing by 2^32 brings them to the
  // range 0 to 1 before they are stretched to low..high.
  std::mt19937 generator(20240611u);
  auto uniform = [&generator](float low, float high) {
    return low + (high - low) * static_cast<float>(generator() / 4294967296.0);
  };
  std::vector<Trs> transforms;
  for (int i = 0; i < 40; ++i) {
    const Vector3 position{uniform(-50.0f, 50.0f), uniform(-50.0f, 50.0f), uniform(-50.0f, 50.0f)};
    const Quaternion rotation = Quaternion::Euler(
        uniform(-180.0f, 180.0f), uniform(-180.0f, 180.0f), uniform(-180.0f, 180.0f));
    // No component is nearer to zero than 0.2, which keeps the matrices invertible, as the inverse
    // test requires of this set.
    Vector3 scale{uniform(0.2f, 3.0f), uniform(0.2f, 3.0f), uniform(0.2f, 3.0f)};
    // Every fifth transform, starting with the first, is mirrored, which makes its determinant
    // negative.
    if (i % 5 == 0) scale.x = -scale.x;
    transforms.push_back({position, rotation, scale});
  }
  return transforms;
}

TEST(Matrix4x4Test, StorageIsColumnMajor) {
  Matrix4x4 matrix = Matrix4x4::Translate({1.0f, 2.0f, 3.0f});
  // Element (row, column) is stored at column * 4 + row, so the translation in column 3 fills
  // indices 12 to 14.
  EXPECT_EQ(matrix.m[12], 1.0f);
  EXPECT_EQ(matrix.m[13], 2.0f);
  EXPECT_EQ(matrix.m[14], 3.0f);
  EXPECT_EQ(matrix(0, 3), 1.0f);
  matrix(2, 1) = 7.0f;
  EXPECT_EQ(matrix.m[1 * 4 + 2], 7.0f);
  EXPECT_EQ(matrix.GetPosition(), (Vector3{1.0f, 2.0f, 3.0f}));
}

TEST(Matrix4x4Test, RowsAndColumns) {
  Matrix4x4 matrix = Matrix4x4::zero;
  matrix.SetColumn(1, {1.0f, 2.0f, 3.0f, 4.0f});
  // Column 1 and row 3 cross at one element, where the later call wins: the 4 becomes 6, as the
  // check of column 1 expects.
  matrix.SetRow(3, {5.0f, 6.0f, 7.0f, 8.0f});
  EXPECT_EQ(matrix.GetColumn(1), (Vector4{1.0f, 2.0f, 3.0f, 6.0f}));
  EXPECT_EQ(matrix.GetRow(3), (Vector4{5.0f, 6.0f, 7.0f, 8.0f}));
  EXPECT_EQ(matrix.GetRow(0), (Vector4{0.0f, 1.0f, 0.0f, 0.0f}));
  EXPECT_EQ(matrix.Transpose().GetColumn(3), matrix.GetRow(3));
  EXPECT_EQ(matrix.Transpose().Transpose(), matrix);
}

TEST(Matrix4x4Test, TrsAppliesScaleThenRotationThenTranslation) {
  const Vector3 points[] = {Vector3::zero, {1.0f, 2.0f, 3.0f}, {-4.0f, 0.5f, 10.0f}};
  for (const Trs& t : SampleTransforms()) {
    const Matrix4x4 matrix = Matrix4x4::TRS(t.position, t.rotation, t.scale);
    const Matrix4x4 composed = Matrix4x4::Translate(t.position) * Matrix4x4::Rotate(t.rotation) *
                               Matrix4x4::Scale(t.scale);
    EXPECT_TRUE(Matrix4x4::Approximately(matrix, composed, Tolerance));
    for (const Vector3& v : points) {
      const Vector3 expected = t.position + t.rotation * Vector3::Scale(t.scale, v);
      EXPECT_TRUE(Vector3::Approximately(matrix.MultiplyPoint3x4(v), expected, Tolerance))
          << matrix.MultiplyPoint3x4(v) << " vs " << expected;
      EXPECT_TRUE(Vector3::Approximately(matrix.MultiplyPoint(v), expected, Tolerance));
      // MultiplyVector leaves the position out, so the expected value has rotation and scale but
      // no translation.
      EXPECT_TRUE(Vector3::Approximately(matrix.MultiplyVector(v),
                                         t.rotation * Vector3::Scale(t.scale, v), Tolerance));
    }
  }
}

TEST(Matrix4x4Test, InverseTimesMatrixIsIdentity) {
  std::vector<Matrix4x4> matrices;
  for (const Trs& t : SampleTransforms())
    matrices.push_back(Matrix4x4::TRS(t.position, t.rotation, t.scale));
  matrices.push_back(Matrix4x4::Perspective(60.0f, 1.5f, 0.3f, 1000.0f));
  matrices.push_back(Matrix4x4::Ortho(-4.0f, 4.0f, -3.0f, 3.0f, 0.1f, 50.0f));
  Matrix4x4 general;  // not affine, no zero pattern
  // Fills in values from -5 to 5: i = 0 gives 3 - 5 = -2 and i = 1 gives 10 - 5 = 5. The bottom
  // row is not 0, 0, 0, 1, so a shortcut for affine matrices would give a wrong inverse.
  for (int i = 0; i < 16; ++i) general.m[i] = static_cast<float>((i * 7 + 3) % 11) - 5.0f;
  matrices.push_back(general);

  for (const Matrix4x4& matrix : matrices) {
    const std::optional<Matrix4x4> inverse = matrix.TryInverse();
    ASSERT_TRUE(inverse.has_value()) << matrix;
    // The product is tested from both sides, once with the result of TryInverse and once with that
    // of Inverse, so the two must agree.
    EXPECT_TRUE(Matrix4x4::Approximately(*inverse * matrix, Matrix4x4::identity, Tolerance))
        << matrix << "\ninverse\n"
        << *inverse;
    EXPECT_TRUE(
        Matrix4x4::Approximately(matrix * matrix.Inverse(), Matrix4x4::identity, Tolerance));
  }
}

TEST(Matrix4x4Test, SingularMatrixInvertsToZero) {
  // The middle matrix flattens y with a scale of 0, so different points share one image and no
  // inverse exists.
  const Matrix4x4 singular[] = {
      Matrix4x4::zero,
      Matrix4x4::TRS({1.0f, 2.0f, 3.0f}, Quaternion::Euler(10.0f, 20.0f, 30.0f),
                     {1.0f, 0.0f, 1.0f}),
      Matrix4x4::Scale({1e-39f, 1.0f, 1.0f}),  // the inverse would not fit a float
  };
  for (const Matrix4x4& matrix : singular) {
    EXPECT_FALSE(matrix.TryInverse().has_value()) << matrix;
    // Inverse has no way to report failure except the zero matrix; a caller who must tell the
    // cases apart needs TryInverse.
    EXPECT_EQ(matrix.Inverse(), Matrix4x4::zero);
  }
}

TEST(Matrix4x4Test, Determinant) {
  EXPECT_FLOAT_EQ(Matrix4x4::identity.Determinant(), 1.0f);
  EXPECT_FLOAT_EQ(Matrix4x4::Scale({2.0f, 3.0f, -4.0f}).Determinant(), -24.0f);
  const Matrix4x4 trs = Matrix4x4::TRS({5.0f, 6.0f, 7.0f}, Quaternion::Euler(30.0f, 60.0f, 90.0f),
                                       {2.0f, 0.5f, 3.0f});
  // Rotation and translation do not change the volume, so only the scales count: 2 * 0.5 * 3 = 3.
  EXPECT_NEAR(trs.Determinant(), 3.0f, Tolerance);
  EXPECT_EQ(Matrix4x4::zero.Determinant(), 0.0f);
}

TEST(Matrix4x4Test, ProductAppliesTheRightOperandFirst) {
  const Matrix4x4 move = Matrix4x4::Translate({10.0f, 0.0f, 0.0f});
  const Matrix4x4 grow = Matrix4x4::Scale({2.0f, 2.0f, 2.0f});
  const Vector3 p{1.0f, 1.0f, 1.0f};
  // Growing first gives x = 1 * 2 + 10 = 12; in the other order it is (1 + 10) * 2 = 22.
  EXPECT_EQ((move * grow).MultiplyPoint3x4(p), (Vector3{12.0f, 2.0f, 2.0f}));
  EXPECT_EQ((grow * move).MultiplyPoint3x4(p), (Vector3{22.0f, 2.0f, 2.0f}));
  EXPECT_EQ(move * Matrix4x4::identity, move);
  EXPECT_EQ(move.MultiplyVector(p), p);  // directions ignore translation
  // With w = 0 the translation column is multiplied by zero, so the vector behaves as a direction.
  EXPECT_EQ(move * (Vector4{1.0f, 1.0f, 1.0f, 0.0f}), (Vector4{1.0f, 1.0f, 1.0f, 0.0f}));
}

TEST(Matrix4x4Test, RotateMatchesTheQuaternion) {
  const Quaternion q = Quaternion::Euler(25.0f, -70.0f, 140.0f);
  const Vector3 v{0.3f, -2.0f, 5.0f};
  EXPECT_TRUE(Vector3::Approximately(Matrix4x4::Rotate(q).MultiplyVector(v), q * v, Tolerance));
  // Fixes the sense of rotation: a positive quarter turn about y carries forward to right.
  EXPECT_TRUE(Vector3::Approximately(
      Matrix4x4::Rotate(Quaternion::Euler(0.0f, 90.0f, 0.0f)).MultiplyVector(Vector3::forward),
      Vector3::right, Tolerance));
}

TEST(Matrix4x4Test, MultiplyPointDividesByW) {
  Matrix4x4 matrix = Matrix4x4::identity;
  matrix.SetRow(3, {0.0f, 0.0f, 0.5f, 0.0f});  // w = z / 2
  // Here w = 8 / 2 = 4, so (2, 4, 8) becomes (0.5, 1, 2). MultiplyPoint3x4 ignores the bottom row
  // and returns the point unchanged.
  EXPECT_EQ(matrix.MultiplyPoint({2.0f, 4.0f, 8.0f}), (Vector3{0.5f, 1.0f, 2.0f}));
  EXPECT_EQ(matrix.MultiplyPoint3x4({2.0f, 4.0f, 8.0f}), (Vector3{2.0f, 4.0f, 8.0f}));
}

// A camera at eye looking at target, projecting with a 60 degree perspective.
class Matrix4x4CameraTest : public ::testing::Test {
 protected:
  static constexpr float Near = 0.3f;
  static constexpr float Far = 100.0f;
  const Vector3 eye{4.0f, 3.0f, -6.0f};
  const Vector3 target{0.0f, 1.0f, 2.0f};
  // Uses eye and target, so it must be declared after them.
  const Matrix4x4 view = Matrix4x4::LookAt(eye, target);
  const Matrix4x4 projection = Matrix4x4::Perspective(60.0f, 1.5f, Near, Far);

  Vector4 Clip(Vector3 world) const { return projection * (view * ToVector4(world, 1.0f)); }
  // A point distance units ahead of the camera.
  Vector3 Ahead(float distance) const { return eye + (target - eye).Normalized() * distance; }
};

TEST_F(Matrix4x4CameraTest, ViewIsTheInverseOfTheCameraTransform) {
  const Matrix4x4 cameraToWorld =
      Matrix4x4::TRS(eye, Quaternion::LookRotation(target - eye), Vector3::one);
  // The camera transform is taken with scale one and without a flip of z, so view space looks
  // along +Z.
  EXPECT_TRUE(Matrix4x4::Approximately(view, cameraToWorld.Inverse(), Tolerance));
  EXPECT_TRUE(Vector3::Approximately(view.MultiplyPoint3x4(eye), Vector3::zero, Tolerance));
  // The target lies on the camera's +Z axis.
  const Vector3 inCamera = view.MultiplyPoint3x4(target);
  EXPECT_NEAR(inCamera.x, 0.0f, Tolerance);
  EXPECT_NEAR(inCamera.y, 0.0f, Tolerance);
  EXPECT_NEAR(inCamera.z, (target - eye).Magnitude(), Tolerance);
}

TEST_F(Matrix4x4CameraTest, PointsInFrontLandInClipSpaceWithDepthGrowingWithDistance) {
  // Lies below the smallest depth, -1, so the first comparison in the loop holds.
  float previousDepth = -2.0f;
  for (float distance : {Near, 0.5f, 1.0f, 5.0f, 20.0f, 60.0f, Far}) {
    const Vector4 clip = Clip(Ahead(distance));
    // The projection puts the distance along the view axis into w, which is what makes the later
    // division shrink distant things.
    EXPECT_NEAR(clip.w, distance, 1e-3f);
    EXPECT_LE(Mathf::Abs(clip.x), clip.w);
    EXPECT_LE(Mathf::Abs(clip.y), clip.w);
    // At the far plane z and w are nearly equal, so rounding may push z slightly past w; the
    // factor leaves room for that.
    EXPECT_LE(Mathf::Abs(clip.z), clip.w * 1.0001f);
    const float depth = clip.z / clip.w;
    EXPECT_GT(depth, previousDepth) << "at distance " << distance;
    previousDepth = depth;
  }
  EXPECT_NEAR(Clip(Ahead(Near)).z / Clip(Ahead(Near)).w, -1.0f, 1e-3f);
  EXPECT_NEAR(Clip(Ahead(Far)).z / Clip(Ahead(Far)).w, 1.0f, 1e-3f);
  EXPECT_LT(Clip(Ahead(-1.0f)).w, 0.0f);                                        // behind the camera
  EXPECT_GT(Mathf::Abs(Clip(Ahead(Far * 2.0f)).z), Clip(Ahead(Far * 2.0f)).w);  // beyond far
}

TEST_F(Matrix4x4CameraTest, ScreenAxesAreNotMirrored) {
  const Quaternion cameraRotation = Quaternion::LookRotation(target - eye);
  const Vector3 center = Ahead(10.0f);
  const Vector4 right = Clip(center + cameraRotation * Vector3::right);
  const Vector4 up = Clip(center + cameraRotation * Vector3::up);
  // A step to the camera's right or up must land on the positive side of the screen. A sign error
  // in the view or projection would show as a mirrored image and fail here.
  EXPECT_GT(right.x / right.w, 0.0f);
  EXPECT_NEAR(right.y / right.w, 0.0f, Tolerance);
  EXPECT_GT(up.y / up.w, 0.0f);
  EXPECT_NEAR(up.x / up.w, 0.0f, Tolerance);
  // The edge of a 60 degree view, 10 units ahead, is 10 * tan(30) above the centre.
  const Vector4 top =
      Clip(center + cameraRotation * Vector3::up * (10.0f * std::tan(30.0f * Mathf::Deg2Rad)));
  // Half of 60 degrees reaches the upper edge, so the angle given to Perspective is the full
  // vertical one. The offset is 10 * 0.577 = 5.77 units, and the aspect of 1.5 plays no part in y.
  EXPECT_NEAR(top.y / top.w, 1.0f, 1e-3f);
}

TEST(Matrix4x4Test, OrthoMapsTheBoxOntoClipSpace) {
  const Matrix4x4 ortho = Matrix4x4::Ortho(-4.0f, 4.0f, -3.0f, 3.0f, 0.5f, 50.0f);
  EXPECT_TRUE(Vector3::Approximately(ortho.MultiplyPoint({-4.0f, -3.0f, 0.5f}),
                                     {-1.0f, -1.0f, -1.0f}, Tolerance));
  EXPECT_TRUE(Vector3::Approximately(ortho.MultiplyPoint({4.0f, 3.0f, 50.0f}), {1.0f, 1.0f, 1.0f},
                                     Tolerance));
  // Depth is linear here: the middle between the planes, (0.5 + 50) / 2 = 25.25, lands at 0.
  EXPECT_TRUE(
      Vector3::Approximately(ortho.MultiplyPoint({0.0f, 0.0f, 25.25f}), Vector3::zero, Tolerance));
}

}  // namespace
}  // namespace engine
