/*
 * Checks how a camera maps between world and screen, and which camera Camera::Main picks. Screen
 * points hold pixels in x and y, counted from the bottom left, and in z the depth along the
 * camera's forward axis. The tests compare the projection functions with their own inverse, with
 * geometry worked out by hand, and with the view and projection matrices. The cameras live in the
 * active scene of the fixture's engine, while the screen size is static state that the projections
 * depend on.
 */
#include "platform/render/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Screen.h"
#include "platform/loop/Engine.h"
#include "platform/math/Mathf.h"
#include "platform/math/Vector4.h"
#include "support/VectorNear.h"

namespace engine {
namespace {

constexpr float Tolerance = 1e-3f;
constexpr float PixelTolerance = 0.05f;

// A camera on its own object, the screen back at its default size afterwards.
class CameraTest : public ::testing::Test {
 protected:
  ~CameraTest() override { Screen::SetSize(Screen::DefaultWidth, Screen::DefaultHeight); }

  // Gives each camera its own object, so a test can switch off or destroy one without touching
  // another. The object belongs to the scene, and the returned reference ends with it.
  Camera& MakeCamera(Vector3 position, Vector3 euler, const std::string& name = "camera") {
    GameObject& object = engine.ActiveScene().CreateObject(name);
    object.GetTransform().SetPosition(position);
    object.GetTransform().SetEulerAngles(euler);
    return object.AddComponent<Camera>();
  }
  // Above the board, looking down -Y with +Z up the screen, as the game sets it.
  Camera& BoardCamera(float height = 20.0f) { return MakeCamera({0, height, 0}, {90, 0, 0}, "board"); }

  static float Width() { return static_cast<float>(Screen::Width()); }
  static float Height() { return static_cast<float>(Screen::Height()); }

  Engine engine;
};

TEST_F(CameraTest, WorldToScreenToWorldRoundTrips) {
  const std::vector<Camera*> cameras = {&BoardCamera(), &MakeCamera({2, 10, -3}, {60, 30, 0}),
                                        &MakeCamera({-1, 0.5f, 4}, {-15, 200, 10})};
  const std::vector<Vector3> points = {{0, 0, 0},      {1.5f, 0, -2},  {-3, 0.6f, 4}, {0.2f, 5, 0.1f},
                                       {10, -2, 7},    {-6, 1, -8},    {0, 19, 0.3f}, {4, 30, 4}};
  for (const Camera* camera : cameras) {
    for (const Vector3& point : points) {
      const Vector3 screen = camera->WorldToScreenPoint(point);
      // Points behind a camera stay in the test: (4, 30, 4) is 10 above the board camera, so its
      // depth is -10 and it must still map back.
      if (std::fabs(screen.z) < 0.1f) continue;  // x and y are undefined in the camera's plane
      ExpectNear(camera->ScreenToWorldPoint(screen), point, Tolerance,
                 camera->Name() + " point " + std::to_string(point.x) + "," + std::to_string(point.y) + "," +
                     std::to_string(point.z));
    }
  }
}

TEST_F(CameraTest, PointsStraightAheadSitAtTheCentreWithTheirDistanceAsDepth) {
  const Camera& camera = MakeCamera({3, 4, 5}, {20, 135, 0});
  const Vector3 forward = camera.GetTransform().Forward();
  // The last distance lies behind the camera. It still projects to the centre, and its depth keeps
  // the minus sign.
  for (float distance : {0.3f, 1.0f, 7.5f, 250.0f, -4.0f}) {
    const Vector3 screen = camera.WorldToScreenPoint(camera.GetTransform().Position() + forward * distance);
    // The tolerance grows with the distance, to 0.25 at 250, because float error does too. Max
    // keeps it at its base value for short and negative distances.
    ExpectNear(screen, {Width() / 2, Height() / 2, distance}, Tolerance * Mathf::Max(1.0f, distance),
               "distance " + std::to_string(distance));
  }
}

TEST_F(CameraTest, TheCentrePixelLooksAlongTheForwardAxis) {
  const Camera& camera = MakeCamera({-2, 6, 1}, {35, -70, 0});
  const Ray ray = camera.ScreenPointToRay(Vector2{Width() / 2, Height() / 2});
  ExpectNear(ray.origin, camera.GetTransform().Position(), Tolerance, "origin");
  ExpectNear(ray.direction, camera.GetTransform().Forward(), Tolerance, "direction");
  // With a depth in z, the same pixel names a single point: 4 units along the forward axis.
  ExpectNear(camera.ScreenToWorldPoint({Width() / 2, Height() / 2, 4}),
             camera.GetTransform().Position() + camera.GetTransform().Forward() * 4.0f, Tolerance, "at depth 4");
}

TEST_F(CameraTest, ALookDownOnTheBoardPutsPlusXRightAndPlusZUp) {
  const Camera& camera = BoardCamera();
  struct Case {
    Vector3 board;
    int right;  // +1 right half, -1 left half, 0 on the vertical centre line
    int up;     // +1 top half, -1 bottom half, 0 on the horizontal centre line
  };
  const Case cases[] = {{{3, 0, 0}, 1, 0},  {{-3, 0, 0}, -1, 0}, {{0, 0, 3}, 0, 1},
                        {{0, 0, -3}, 0, -1}, {{2, 0, 2}, 1, 1},   {{-1, 0, -4}, -1, -1}};
  for (const Case& c : cases) {
    const Vector3 screen = camera.WorldToScreenPoint(c.board);
    const std::string what = "board " + std::to_string(c.board.x) + "," + std::to_string(c.board.z);
    const float dx = screen.x - Width() / 2, dy = screen.y - Height() / 2;
    // Multiplying by the expected sign turns both directions into one test: for (-3, 0, 0) dx is
    // negative, and times -1 it must exceed one pixel.
    if (c.right == 0) EXPECT_NEAR(dx, 0.0f, PixelTolerance) << what;
    else EXPECT_GT(dx * static_cast<float>(c.right), 1.0f) << what;
    if (c.up == 0) EXPECT_NEAR(dy, 0.0f, PixelTolerance) << what;
    else EXPECT_GT(dy * static_cast<float>(c.up), 1.0f) << what;
    // Depth is not the distance to the point: (3, 0, 0) is about 20.22 from the camera, yet like
    // the whole board plane it has depth 20.
    EXPECT_NEAR(screen.z, 20.0f, Tolerance) << what;
  }
}

// The edges of the view at depth d lie d * tan(fov / 2) above the centre and that times the
// aspect to the side: they map to the screen's edges, whatever the screen size.
TEST_F(CameraTest, TheViewEdgesMeetTheScreenEdgesAtEverySize) {
  Camera& camera = BoardCamera(10.0f);
  camera.fieldOfView = 40.0f;
  // The field of view is the full vertical angle, so half of its 40 degrees counts: 10 * tan(20
  // degrees) is about 3.64.
  const float halfHeight = 10.0f * std::tan(20.0f * Mathf::Deg2Rad);
  const int sizes[][2] = {{1080, 1920}, {1920, 1080}, {800, 800}, {720, 1600}};
  for (const auto& size : sizes) {
    // The camera already exists when the size changes, so an aspect stored at its creation would
    // fail from one size to the next.
    Screen::SetSize(size[0], size[1]);
    const float w = static_cast<float>(size[0]), h = static_cast<float>(size[1]);
    // At 1080 x 1920 this is 3.64 * 0.5625, about 2.05; the height of the view stays the same at
    // every size.
    const float halfWidth = halfHeight * w / h;
    const std::string what = std::to_string(size[0]) + "x" + std::to_string(size[1]);
    ExpectNear(camera.WorldToScreenPoint({halfWidth, 0, halfHeight}), {w, h, 10}, PixelTolerance, what);
    ExpectNear(camera.WorldToScreenPoint({-halfWidth, 0, -halfHeight}), {0, 0, 10}, PixelTolerance, what);
    // The bottom right corner mixes the two signs, which would expose swapped or flipped axes in
    // the inverse.
    ExpectNear(camera.ScreenToWorldPoint({w, 0, 10}), {halfWidth, 0, -halfHeight}, Tolerance, what);
  }
}

TEST_F(CameraTest, TheRayThroughAPointsPixelPassesThroughThePoint) {
  const Camera& camera = MakeCamera({1, 12, -6}, {55, 10, 0});
  const Vector3 points[] = {{0, 0, 0}, {2.5f, 0.6f, 1}, {-4, 0, 3}, {1, 3, -2}, {-0.5f, 0, 5}};
  for (const Vector3& point : points) {
    const Vector3 screen = camera.WorldToScreenPoint(point);
    // The ray is asked for with and without the depth in z, and the depth must make no difference.
    for (const Ray& ray : {camera.ScreenPointToRay(screen), camera.ScreenPointToRay(ToVector2(screen))}) {
      // The length of the point's offset along the ray. It relies on a unit direction, for then
      // GetPoint(along) is the spot on the ray nearest to the point. A positive value rules out a
      // ray that points the opposite way along the same line.
      const float along = Vector3::Dot(point - ray.origin, ray.direction);
      const std::string what = "point " + std::to_string(point.x) + "," + std::to_string(point.z);
      EXPECT_GT(along, 0.0f) << what;
      EXPECT_NEAR(Vector3::Distance(ray.GetPoint(along), point), 0.0f, Tolerance) << what;
      // The ray starts at the camera itself, not at a near plane.
      ExpectNear(ray.origin, camera.GetTransform().Position(), Tolerance, what);
    }
  }
}

// The front end draws with the matrices; picking and labels use the projection functions.
TEST_F(CameraTest, TheMatricesProjectLikeWorldToScreenPoint) {
  Camera& camera = MakeCamera({2, 9, -4}, {50, -20, 5});
  camera.GetTransform().SetLocalScale({2, 3, 0.5f});  // a scaled camera object must not distort the view
  camera.fieldOfView = 45.0f;
  Screen::SetSize(900, 1600);
  // The view matrix is applied first and the projection second, so the product reads from right to
  // left.
  const Matrix4x4 viewProjection = camera.ProjectionMatrix() * camera.ViewMatrix();
  for (const Vector3& point : {Vector3{0, 0, 0}, Vector3{3, 1, 2}, Vector3{-2, 0.5f, -1}, Vector3{1, 4, 6}}) {
    const Vector4 clip = viewProjection * ToVector4(point, 1.0f);
    const Vector3 screen = camera.WorldToScreenPoint(point);
    const std::string what = "point " + std::to_string(point.x) + "," + std::to_string(point.z);
    // w carries the depth, and dividing by it gives the perspective. The results run from -1 to 1
    // across the screen, so 0 becomes (0 + 1) * 0.5 * 900 = 450 pixels.
    EXPECT_NEAR(clip.w, screen.z, Tolerance) << what;
    EXPECT_NEAR((clip.x / clip.w + 1) * 0.5f * 900, screen.x, PixelTolerance) << what;
    EXPECT_NEAR((clip.y / clip.w + 1) * 0.5f * 1600, screen.y, PixelTolerance) << what;
  }
}

// Both cameras qualify without being set up, so creation order decides. Each of the three switches
// is then tried alone and undone before the next.
TEST_F(CameraTest, MainIsTheFirstEnabledMainCameraOnAnActiveObject) {
  EXPECT_EQ(Camera::Main(), nullptr);
  Camera& first = MakeCamera({0, 1, 0}, {}, "first");
  Camera& second = MakeCamera({0, 2, 0}, {}, "second");
  EXPECT_EQ(Camera::Main(), &first);

  first.isMain = false;
  EXPECT_EQ(Camera::Main(), &second);
  first.isMain = true;
  first.SetEnabled(false);
  EXPECT_EQ(Camera::Main(), &second);
  first.SetEnabled(true);
  first.GetGameObject().SetActive(false);
  EXPECT_EQ(Camera::Main(), &second);
  first.GetGameObject().SetActive(true);
  // Coming back from inactive does not send the first camera to the end of the order.
  EXPECT_EQ(Camera::Main(), &first);

  DestroyImmediate(first.GetGameObject());
  EXPECT_EQ(Camera::Main(), &second);
  // Asking again after the frame checks that no reference to the released camera is left behind.
  engine.RunFrame();  // the destroyed camera's memory is released
  EXPECT_EQ(Camera::Main(), &second);
  Camera& third = MakeCamera({0, 3, 0}, {}, "third");
  second.GetGameObject().SetActive(false);
  EXPECT_EQ(Camera::Main(), &third);
  // Destroys the component alone, not its object. The second camera is still inactive, so no
  // candidate remains.
  DestroyImmediate(third);
  EXPECT_EQ(Camera::Main(), nullptr);
}

}  // namespace
}  // namespace engine
