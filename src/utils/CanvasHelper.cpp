/*
 * Switches panels on and off, either at once or through an alpha fade whose completion callback
 * sets the remaining values.
 */
#include "utils/CanvasHelper.h"

#include "platform/core/Object.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/CanvasGroup.h"

namespace tethline {

void CanvasHelper::SetHidden(engine::CanvasGroup& canvasGroup, bool isHidden) {
  canvasGroup.alpha = isHidden ? 0.0f : 1.0f;
  canvasGroup.interactable = !isHidden;
  canvasGroup.blocksRaycasts = !isHidden;
}

void CanvasHelper::Show(engine::CanvasGroup& canvasGroup) {
  canvasGroup.GetGameObject().SetActive(true);
  SetHidden(canvasGroup, false);
}

void CanvasHelper::Hide(engine::CanvasGroup& canvasGroup) {
  canvasGroup.GetGameObject().SetActive(false);
  // Leaving alpha at 0 lets the next faded Show start from transparent, and leaving input off
  // keeps that panel untouchable until its fade ends.
  SetHidden(canvasGroup, true);
}

// Alpha and input are not reset here: a group that is already opaque and interactable stays so
// throughout the delay and the fade.
void CanvasHelper::Show(engine::CanvasGroup& canvasGroup, float duration, float delay) {
  canvasGroup.GetGameObject().SetActive(true);
  // The callback holds a Ref rather than the reference, so it can tell when the group was
  // destroyed before the fade ended.
  const engine::Ref<engine::CanvasGroup> group = &canvasGroup;
  engine::Tweens::Fade(canvasGroup, 1.0f, duration).SetDelay(delay).SetUpdate(true).OnComplete([group] {
    if (!group) return;
    group->interactable = true;
    group->blocksRaycasts = true;
  });
}

void CanvasHelper::Hide(engine::CanvasGroup& canvasGroup, float duration, float delay) {
  const engine::Ref<engine::CanvasGroup> group = &canvasGroup;
  engine::Tweens::Fade(canvasGroup, 0.0f, duration).SetDelay(delay).SetUpdate(true).OnComplete([group] {
    if (!group) return;
    group->interactable = false;
    group->blocksRaycasts = false;
    // Deactivation has to wait for the end of the fade, or the panel would vanish at once.
    group->GetGameObject().SetActive(false);
  });
}

}  // namespace tethline
