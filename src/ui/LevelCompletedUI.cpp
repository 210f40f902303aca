#include "ui/LevelCompletedUI.h"

#include "flow/GameManager.h"
#include "platform/tasks/Scheduler.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/CanvasGroup.h"
#include "utils/CanvasHelper.h"

namespace tethline {

void LevelCompletedUI::Show(float buttonDelay) {
  CanvasHelper::Show(Group(), 0.5f, 1.0f);
  // The two fades run independently: the panel is done after 1.0 + 0.5 = 1.5 s, the button 0.25 s
  // after buttonDelay.
  if (tapToContinueButtonCanvasGroup) CanvasHelper::Show(*tapToContinueButtonCanvasGroup, 0.25f, buttonDelay);
}

void LevelCompletedUI::Hide() {
  // A fade-in still waiting (a restart pressed just after the win) would bring the hidden panel
  // back to full alpha, taking touches, and the next win would show it with no pause.
  engine::Tweens::Kill(Group());
  CanvasHelper::Hide(Group());
  if (tapToContinueButtonCanvasGroup) {
    engine::Tweens::Kill(*tapToContinueButtonCanvasGroup);
    CanvasHelper::Hide(*tapToContinueButtonCanvasGroup);
  }
}

void LevelCompletedUI::PressedTapToContinue() {
  Hide();
  GameManager::Instance->RestartLevel(false);
}

void LevelCompletedUI::ShowAfterSeconds(float delay, float buttonDelay) { ShowLater(delay, buttonDelay); }

engine::Task<> LevelCompletedUI::ShowLater(float delay, float buttonDelay) {
  co_await engine::WaitSeconds(delay);
  Show(buttonDelay);
}

}  // namespace tethline
