#pragma once
// The records a RopeSolver hands out: one contact of a particle with a collider, the list of a
// step's contacts as the contact event passes it, and a particle's owner.
//
//   RopeContact          distance, simplexIndex, colliderIndex, normal
//   RopeContactList      the solver that raised the event and the step's contacts
//                        (Count, operator[], begin/end); valid only during the raise
//   RopeParticleRecord   actor and indexInActor of one solver particle

#include <span>

#include "platform/math/Vector3.h"

namespace engine {

class RopeActor;
class RopeSolver;

struct RopeContact {
  float distance = 0.0f;   // particle surface to collider surface, world units; negative overlapping
  int simplexIndex = -1;   // into RopeSolver::Simplices(); rope simplices are single particles
  int colliderIndex = -1;  // ColliderRegistry index of the collider touched
  Vector3 normal;          // from the collider toward the particle
};

struct RopeContactList {
  const RopeSolver* solver = nullptr;
  std::span<const RopeContact> contacts;

  int Count() const { return static_cast<int>(contacts.size()); }
  const RopeContact& operator[](int i) const { return contacts[static_cast<std::size_t>(i)]; }
  auto begin() const { return contacts.begin(); }
  auto end() const { return contacts.end(); }
};

struct RopeParticleRecord {
  RopeActor* actor = nullptr;  // not owned; the solver drops a record before its actor goes away
  int indexInActor = -1;       // 0 at the rope's start (the cursor end)
};

}  // namespace engine
