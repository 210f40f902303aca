#include "ui/LevelFailedUI.h"

#include "flow/GameManager.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/CanvasGroup.h"
#include "utils/CanvasHelper.h"

namespace tethline {

void LevelFailedUI::Show(float) { CanvasHelper::Show(Group(), 0.5f, 2.0f); }

void LevelFailedUI::Hide() {
  engine::Tweens::Kill(Group());  // its fade-in, if still waiting, ends with it
  CanvasHelper::Hide(Group());
}

void LevelFailedUI::PressedTapToContinue(bool restart) {
  Hide();
  GameManager::Instance->RestartLevel(restart);
}

}  // namespace tethline
