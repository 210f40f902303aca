/*
 * Scans the registry in index order and keeps the nearest hit, leaving the caller's hit untouched
 * when nothing is found.
 */
#include "platform/physics/Physics.h"

#include "platform/physics/Collider.h"
#include "platform/physics/ColliderRegistry.h"
#include "platform/scene/GameObject.h"

namespace engine {

GameObject* RaycastHit::GetGameObject() const { return collider ? &collider->GetGameObject() : nullptr; }

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, std::uint32_t layerMask) {
  bool found = false;
  float nearest = maxDistance;
  const int count = ColliderRegistry::Count();
  for (int i = 0; i < count; ++i) {
    Collider* collider = ColliderRegistry::Find(i);
    if (collider == nullptr || !collider->IsQueryable()) continue;
    const int layer = collider->Layer();
    // The range test must come before the shift, which is undefined for 32 or more.
    if (layer < 0 || layer >= 32 || (layerMask & (1u << layer)) == 0) continue;
    float distance;
    Vector3 normal;
    // Passing the nearest distance so far lets the shape reject farther hits itself.
    if (!collider->WorldGeometry().Raycast(ray, nearest, distance, normal)) continue;
    // Equal distances still get through, so this keeps the earlier collider.
    if (found && distance >= nearest) continue;
    found = true;
    nearest = distance;
    hit.collider = collider;
    hit.distance = distance;
    hit.normal = normal;
    hit.point = ray.GetPoint(distance);
  }
  return found;
}

}  // namespace engine
