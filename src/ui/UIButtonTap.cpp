/*
 * Punches the object's scale on a press; at the default rate it dips by about 0.05. An object
 * without a Button gets the punch too.
 */
#include "ui/UIButtonTap.h"

#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"

namespace tethline {

void UIButtonTap::OnPointerDown(const engine::PointerEventData&) {
  const engine::Button* button = GetGameObject().GetComponent<engine::Button>();
  if (button != nullptr && !button->interactable) return;
  engine::Tweens::PunchScale(GetTransform(), {-scaleRate, -scaleRate, -scaleRate}, PunchSeconds, 1, 1.0f);
}

}  // namespace tethline
