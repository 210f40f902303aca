/*
 * Gives panels their delayed show and finds the canvas group they act on.
 */
#include "ui/UIPanel.h"

#include "platform/scene/GameObject.h"
#include "platform/tasks/Scheduler.h"
#include "platform/ui/CanvasGroup.h"

namespace tethline {

engine::Task<> UIPanel::ShowAfterSeconds(float delay) {
  co_await engine::WaitSeconds(delay);
  Show(0);
}

bool UIPanel::IsShown() const {
  // Does not call Group(), so asking adds no component; with no group wired, the panel's own
  // object is the one Group() would use.
  const engine::CanvasGroup* group = canvasGroup.Get();
  return (group != nullptr ? group->GetGameObject() : GetGameObject()).ActiveSelf();
}

engine::CanvasGroup& UIPanel::Group() {
  if (!canvasGroup) {
    engine::CanvasGroup* own = GetGameObject().GetComponent<engine::CanvasGroup>();
    canvasGroup = own != nullptr ? own : &GetGameObject().AddComponent<engine::CanvasGroup>();
  }
  return *canvasGroup;
}

}  // namespace tethline
