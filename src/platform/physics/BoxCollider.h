#pragma once
// A box collider: centre and size in the object's local space, turned with the object's world
// rotation and stretched by its lossy scale.
//
//   center, size   local values (size is the full edge length on each axis)

#include "platform/physics/Collider.h"

namespace engine {

class BoxCollider final : public Collider {
 public:
  BoxCollider() = default;
  explicit BoxCollider(Vector3 s, Vector3 c = Vector3::zero) : center(c), size(s) {}

  Vector3 center;
  Vector3 size{1, 1, 1};

  ColliderGeometry WorldGeometry() const override;
};

}  // namespace engine
