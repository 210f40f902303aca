/*
 * Builds the box's world shape afresh from the Transform on each call, keeping no copy.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/scene/Transform.h"

namespace engine {

ColliderGeometry BoxCollider::WorldGeometry() const {
  const Transform& t = GetTransform();
  const Vector3 s = t.LossyScale();
  const Quaternion r = t.Rotation();
  ColliderGeometry g;
  g.shape = ColliderShape::Box;
  g.center = t.TransformPoint(center);
  g.axes[0] = (r * Vector3::right).Normalized();
  g.axes[1] = (r * Vector3::up).Normalized();
  g.axes[2] = (r * Vector3::forward).Normalized();
  // Abs keeps half extents non-negative under mirroring scales: size 3 at scale -2 gives 3.
  g.halfExtents = {Mathf::Abs(size.x * s.x) * 0.5f, Mathf::Abs(size.y * s.y) * 0.5f, Mathf::Abs(size.z * s.z) * 0.5f};
  g.pointA = g.pointB = g.center;
  return g;
}

}  // namespace engine
