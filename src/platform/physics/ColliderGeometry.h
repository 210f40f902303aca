#pragma once
// A collider's shape in world space at one moment: what ray casts and the rope solver test
// against. Colliders make it from their Transform when asked (Collider::WorldGeometry).
//
//   shape, center, axes, halfExtents, pointA, pointB, radius   the shape's data (below)
//   Raycast(ray, maxDistance, distance, normal)  first crossing of the surface along the ray
//   SignedDistance(point, normal)   distance from the surface, negative inside; outward normal
//   Bounds(min, max)                axis-aligned box around the shape

#include "platform/math/Ray.h"
#include "platform/math/Vector3.h"

namespace engine {

enum class ColliderShape { Sphere, Box, Capsule };

struct ColliderGeometry {
  ColliderShape shape = ColliderShape::Sphere;
  Vector3 center;                   // sphere and box centre; capsule: middle of its segment
  Vector3 axes[3] = {Vector3::right, Vector3::up, Vector3::forward};  // box: its unit local axes
  Vector3 halfExtents;              // box: half size along each of its axes, world units
  Vector3 pointA, pointB;           // capsule: ends of the core segment (equal for a ball)
  float radius = 0.0f;              // sphere and capsule, world units

  // A ray starting inside or on the shape hits at distance 0 with the normal facing back along
  // the ray. Hits beyond maxDistance (which may be infinity) do not count.
  bool Raycast(const Ray& ray, float maxDistance, float& distance, Vector3& normal) const;
  // The normal points away from the shape (toward the point when outside); at the exact centre
  // of a sphere or capsule core, where no direction is preferred, it is +Y.
  float SignedDistance(Vector3 point, Vector3& normal) const;
  void Bounds(Vector3& min, Vector3& max) const;
};

}  // namespace engine
