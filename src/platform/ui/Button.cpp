/*
 * Tracks whether a press is down on the button and raises onClick for a click only if the button
 * is interactable at that moment.
 */
#include "platform/ui/Button.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"

namespace engine {

bool Button::IsInteractable() const {
  return interactable && IsActiveAndEnabled() && CanvasGroup::At(GetGameObject()).interactable;
}

// Set without asking IsInteractable(), so a button that is switched off can still report being
// pressed.
void Button::OnPointerDown(const PointerEventData&) { _pressed = true; }

void Button::OnPointerUp(const PointerEventData&) { _pressed = false; }

void Button::OnPointerClick(const PointerEventData&) {
  if (IsInteractable()) onClick.Raise();
}

}  // namespace engine
