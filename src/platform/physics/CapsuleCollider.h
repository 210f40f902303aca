#pragma once
// A capsule collider: a cylinder with half-ball ends along one local axis. The height is the
// full length including both ends; a height below twice the radius gives a ball.
//
//   center, radius, height   local values
//   direction                the local axis it lies along: 0 = X, 1 = Y (the default), 2 = Z
// Scaling: the height scales with the object's lossy scale along that axis, the radius with the
// larger of the other two.

#include "platform/physics/Collider.h"

namespace engine {

class CapsuleCollider final : public Collider {
 public:
  CapsuleCollider() = default;
  CapsuleCollider(float r, float h, int axis = 1, Vector3 c = Vector3::zero)
      : center(c), radius(r), height(h), direction(axis) {}

  Vector3 center;
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;

  ColliderGeometry WorldGeometry() const override;
};

}  // namespace engine
