/*
 * Turns the capsule's local values into a world-space core segment and radius, read from the
 * Transform on each call.
 */
#include "platform/physics/CapsuleCollider.h"

#include "platform/scene/Transform.h"

namespace engine {

ColliderGeometry CapsuleCollider::WorldGeometry() const {
  const Transform& t = GetTransform();
  const Vector3 s = t.LossyScale();
  const float scales[3] = {Mathf::Abs(s.x), Mathf::Abs(s.y), Mathf::Abs(s.z)};
  static const Vector3 LocalAxes[3] = {Vector3::right, Vector3::up, Vector3::forward};
  const int axis = Mathf::Clamp(direction, 0, 2);
  // For direction 1 these are the scales of axes 2 and 0.
  const float across = Mathf::Max(scales[(axis + 1) % 3], scales[(axis + 2) % 3]);

  ColliderGeometry g;
  g.shape = ColliderShape::Capsule;
  g.center = t.TransformPoint(center);
  g.radius = radius * across;
  // Height 2 and radius 0.5 leave 0.5 each way; the floor at 0 makes short capsules balls.
  const float core = Mathf::Max(0.0f, height * scales[axis] * 0.5f - g.radius);
  const Vector3 along = (t.Rotation() * LocalAxes[axis]).Normalized();
  g.pointA = g.center - along * core;
  g.pointB = g.center + along * core;
  return g;
}

}  // namespace engine
