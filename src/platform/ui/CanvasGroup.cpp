#include "platform/ui/CanvasGroup.h"

#include "platform/math/Mathf.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/ElementParts.h"

namespace engine {

// The canvas walk keeps what it found on an element; tell it this group came or went.
void CanvasGroup::Awake() { ElementParts::InterfaceChanged(); }
void CanvasGroup::OnDestroy() { ElementParts::InterfaceChanged(); }

void CanvasGroup::Combine(State& state) const {
  if (!IsEnabled()) return;
  state.alpha *= Mathf::Clamp01(alpha);
  state.interactable = state.interactable && interactable;
  state.blocksRaycasts = state.blocksRaycasts && blocksRaycasts;
}

CanvasGroup::State CanvasGroup::At(const GameObject& object) {
  State state;
  for (const Transform* t = &object.GetTransform(); t != nullptr; t = t->Parent()) {
    if (const auto* group = t->GetGameObject().GetComponent<CanvasGroup>()) group->Combine(state);
  }
  return state;
}

CanvasGroup::State CanvasGroup::Effective() const { return At(GetGameObject()); }

}  // namespace engine
