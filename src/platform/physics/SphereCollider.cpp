/*
 * Builds the ball's world shape from the Transform on each call.
 */
#include "platform/physics/SphereCollider.h"

#include "platform/scene/Transform.h"

namespace engine {

ColliderGeometry SphereCollider::WorldGeometry() const {
  const Transform& t = GetTransform();
  const Vector3 s = t.LossyScale();
  ColliderGeometry g;
  g.shape = ColliderShape::Sphere;
  g.center = t.TransformPoint(center);
  // Abs keeps mirroring from giving a negative factor: scale (1, -3, 2) multiplies the radius by
  // 3.
  g.radius = radius * Mathf::Max(Mathf::Abs(s.x), Mathf::Max(Mathf::Abs(s.y), Mathf::Abs(s.z)));
  g.pointA = g.pointB = g.center;
  return g;
}

}  // namespace engine
