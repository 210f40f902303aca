#pragma once
// Marks a collider that ropes collide with: put it on the object of a pole's or an obstacle's
// collider. Colliders without it (pins, holes, anything else) do not push ropes. The marker
// takes part with the first Collider on its own object while both are enabled and the object
// is active in the hierarchy; triggers never push ropes.
//
//   category            0..15; a rope collides with it when bit `category` of the rope's
//                       collision filter mask is set (mask 0xFFFF: everything, 0: nothing)
//   GetCollider()       the collider it stands for, or nullptr
//   All()               every marker that exists, for the solvers

#include <span>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/scene/Component.h"

namespace engine {

class RopeCollider final : public Component {
 public:
  RopeCollider();
  ~RopeCollider() override;

  int category = 0;

  Collider* GetCollider() const;
  static std::span<RopeCollider* const> All();
};

}  // namespace engine
