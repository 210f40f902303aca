#pragma once
// The interface parts of one object's children (ElementParts), kept per child so a walk over a
// canvas does not search every child's components every frame.
//
//   At(parent, i)   the parts of parent's child i; nullptr when there is no such child

#include <vector>

#include "platform/ui/ElementParts.h"

namespace engine {

class Transform;

class ChildParts {
 public:
  const ElementParts::Found* At(const Transform& parent, int index);

 private:
  std::vector<ElementParts> _slots;
};

}  // namespace engine
