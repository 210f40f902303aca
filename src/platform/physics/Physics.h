#pragma once
// Scene queries against the colliders: ray casts with a layer mask.
//
//   RaycastHit                   what a cast found: collider, its object, point, normal, distance
//   Physics::Raycast(ray, hit, maxDistance, layerMask)
//       the nearest hit among enabled colliders on objects active in the hierarchy whose layer
//       is in the mask; triggers are hit too. A ray starting inside a collider hits it at
//       distance 0. maxDistance may be Mathf::Infinity. On equal distances the collider with the
//       lower registry index wins.
//   Physics::AllLayers           the mask of every layer

#include <cstdint>
#include <limits>

#include "platform/math/Ray.h"
#include "platform/math/Vector3.h"

namespace engine {

class Collider;
class GameObject;

struct RaycastHit {
  Collider* collider = nullptr;  // the collider hit; valid until it is destroyed
  Vector3 point;
  Vector3 normal;
  float distance = 0.0f;

  GameObject* GetGameObject() const;  // the collider's object, or nullptr when nothing was hit
};

class Physics {
 public:
  static constexpr std::uint32_t AllLayers = 0xFFFFFFFFu;

  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = std::numeric_limits<float>::infinity(),
                      std::uint32_t layerMask = AllLayers);
};

}  // namespace engine
