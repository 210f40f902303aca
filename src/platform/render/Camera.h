#pragma once
// A perspective camera: its object's Transform gives the position and the rotation (it looks
// along the object's forward; the object's scale is ignored), the Screen gives the pixels and the
// aspect. The front end draws through the main camera; game code projects with it.
//
//   fieldOfView           vertical, full angle in degrees (needs 0 < fieldOfView < 180)
//   nearClipPlane, farClipPlane   world units (needs 0 < near < far)
//   backgroundColor       what the front end clears the view to
//   isMain                a new camera is a main camera; clear it on extra cameras
//   Main()                the first main camera, in creation order, that is enabled on an object
//                         active in the hierarchy of the active scene; nullptr when none
//   Aspect()              Screen width / height, read at each call (a resize is honoured)
// Screen points are pixels, x to the right and y up from the bottom, z the depth in world units
// along the camera's forward (negative behind the camera):
//   WorldToScreenPoint(world)   undefined x and y for a point at depth 0
//   ScreenToWorldPoint(Vector3(px, py, depth))   the world point at that depth under the pixel
//   ScreenPointToRay(px)        from the camera position through the pixel (z of a Vector3 unused)
// For the renderer:
//   ViewMatrix()          world to camera space (+Z forward), the inverse of the camera's pose
//   ProjectionMatrix()    Matrix4x4::Perspective of the settings above and Aspect()

#include "platform/math/Color.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Ray.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/render/CreationOrderList.h"
#include "platform/scene/Component.h"

namespace engine {

class Camera final : public Component {
 public:
  Camera();
  ~Camera() override;

  float fieldOfView = 60.0f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  Color backgroundColor{0.192f, 0.302f, 0.475f, 0.0f};
  bool isMain = true;

  static Camera* Main();
  static float Aspect();

  Vector3 WorldToScreenPoint(const Vector3& world) const;
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  Ray ScreenPointToRay(const Vector2& pixel) const;
  Ray ScreenPointToRay(const Vector3& pixel) const { return ScreenPointToRay(ToVector2(pixel)); }

  Matrix4x4 ViewMatrix() const;
  Matrix4x4 ProjectionMatrix() const;

 private:
  friend class CreationOrderList<Camera>;

  void Awake() override;
  void OnDestroy() override;

  static CreationOrderList<Camera>& List();
  // Camera-space direction through a pixel, with z = 1.
  Vector3 ViewDirection(const Vector2& pixel) const;
  float TanHalfFieldOfView() const;

  int _listSlot = -1;
  bool _inScene = false;  // between Awake and OnDestroy: attached to a live object
};

}  // namespace engine
