#pragma once
// The global table of colliders by index. A collider's index stays the same from its creation
// until it is destroyed; a freed index may be given to a collider made later. Rope contacts
// name colliders by this index.
//
//   Find(index)   the live collider at that index, or nullptr (also for a destroyed one whose
//                 memory is not yet released, and for indices out of range)
//   Count()       one past the highest index in use or ever used: indices run below it

#include <vector>

#include "platform/core/Object.h"

namespace engine {

class Collider;

class ColliderRegistry {
 public:
  static Collider* Find(int index);
  static int Count();

 private:
  friend class Collider;
  static int Add(Collider& collider);
  static void Remove(int index);
};

}  // namespace engine
