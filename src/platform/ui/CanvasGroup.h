#pragma once
// Settings shared by an interface subtree: its alpha, whether its controls take input, and
// whether its elements catch presses at all. Groups nest: the effective values multiply the alpha
// of every enabled group on the object and its ancestors and combine the switches with AND.
//
//   alpha            0 (invisible) .. 1 (values outside are read clamped)
//   interactable     controls (buttons) below react to presses
//   blocksRaycasts   elements below catch presses; off, presses pass through to what lies behind
//   Effective()      this group combined with the enclosing ones
//   At(object)       the combination of the groups on an object and its ancestors (the first
//                    group of each object counts; all values neutral when there are none)

#include "platform/scene/Component.h"

namespace engine {

class GameObject;

class CanvasGroup final : public Component {
 public:
  struct State {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
  };

  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;

  State Effective() const;
  static State At(const GameObject& object);

  // Folds this group into state (a disabled group changes nothing).
  void Combine(State& state) const;

 protected:
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace engine
