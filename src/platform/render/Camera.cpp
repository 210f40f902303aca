/*
 * Projects world points to screen pixels and back for a perspective view, and finds the camera to
 * draw with. Both directions use the same tangent of half the vertical angle, widened by the
 * aspect for x, so a screen point keeps its meaning as long as its depth travels with it.
 * Instances enter one static list when constructed and leave it at OnDestroy, or in the destructor
 * if that never ran.
 */
#include "platform/render/Camera.h"

#include <cmath>

#include "platform/core/Screen.h"
#include "platform/math/Mathf.h"
#include "platform/math/Quaternion.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace engine {

Camera::Camera() { List().Add(*this); }

Camera::~Camera() { List().Remove(*this); }

CreationOrderList<Camera>& Camera::List() {
  static CreationOrderList<Camera> list;
  return list;
}

void Camera::Awake() { _inScene = true; }

void Camera::OnDestroy() {
  _inScene = false;
  // The destructor removes again; the second call finds slot -1 and does nothing.
  List().Remove(*this);
}

Camera* Camera::Main() {
  const Scene* active = Scene::Active();
  return List().FindFirst([active](Camera& camera) {
    // _inScene is tested before GetGameObject, so a camera not yet attached to an object is
    // skipped first.
    return camera.isMain && camera._inScene && camera.IsActiveAndEnabled() &&
           &camera.GetGameObject().GetScene() == active;
  });
}

float Camera::Aspect() {
  return static_cast<float>(Screen::Width()) / static_cast<float>(Screen::Height());
}

float Camera::TanHalfFieldOfView() const { return std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f); }

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  const Transform& transform = GetTransform();
  const Vector3 local = Quaternion::Inverse(transform.Rotation()) * (world - transform.Position());
  const float halfHeight = local.z * TanHalfFieldOfView();  // half the view's height at that depth
  const float halfWidth = halfHeight * Aspect();
  const float width = static_cast<float>(Screen::Width());
  const float height = static_cast<float>(Screen::Height());
  // With halfWidth 20, a local.x of 5 gives (0.25 + 1) * 0.5 = 0.625 of the screen width. Behind
  // the camera both half extents are negative, which mirrors x and y, so check z before using
  // them.
  return {(local.x / halfWidth + 1.0f) * 0.5f * width, (local.y / halfHeight + 1.0f) * 0.5f * height,
          local.z};
}

Vector3 Camera::ViewDirection(const Vector2& pixel) const {
  const float tanHalf = TanHalfFieldOfView();
  const float ndcX = pixel.x / static_cast<float>(Screen::Width()) * 2.0f - 1.0f;
  const float ndcY = pixel.y / static_cast<float>(Screen::Height()) * 2.0f - 1.0f;
  return {ndcX * tanHalf * Aspect(), ndcY * tanHalf, 1.0f};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  const Transform& transform = GetTransform();
  // The direction has z = 1, so scaling by screen.z sets the depth along forward, not the distance
  // from the camera.
  return transform.Position() + transform.Rotation() * (ViewDirection(ToVector2(screen)) * screen.z);
}

Ray Camera::ScreenPointToRay(const Vector2& pixel) const {
  const Transform& transform = GetTransform();
  return Ray(transform.Position(), transform.Rotation() * ViewDirection(pixel));
}

Matrix4x4 Camera::ViewMatrix() const {
  const Transform& transform = GetTransform();
  return Matrix4x4::TRS(transform.Position(), transform.Rotation(), Vector3::one).Inverse();
}

Matrix4x4 Camera::ProjectionMatrix() const {
  return Matrix4x4::Perspective(fieldOfView, Aspect(), nearClipPlane, farClipPlane);
}

}  // namespace engine
