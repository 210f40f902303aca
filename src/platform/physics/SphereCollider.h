#pragma once
// A ball collider: a centre in the object's local space and a radius, scaled by the largest
// component of the object's lossy scale.
//
//   center, radius   local values, as set on the template

#include "platform/physics/Collider.h"

namespace engine {

class SphereCollider final : public Collider {
 public:
  SphereCollider() = default;
  explicit SphereCollider(float r, Vector3 c = Vector3::zero) : center(c), radius(r) {}

  Vector3 center;
  float radius = 0.5f;

  ColliderGeometry WorldGeometry() const override;
};

}  // namespace engine
