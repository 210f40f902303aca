/*
 * Keeps one ElementParts per child index, so a child that moves to another index is looked up
 * afresh in that slot.
 */
#include "platform/ui/ChildParts.h"

#include "platform/scene/GameObject.h"

namespace engine {

const ElementParts::Found* ChildParts::At(const Transform& parent, int index) {
  const Transform* child = parent.GetChild(index);
  if (child == nullptr) return nullptr;
  const auto i = static_cast<std::size_t>(index);
  if (i >= _slots.size()) _slots.resize(i + 1);
  return &_slots[i].Of(child->GetGameObject());
}

}  // namespace engine
