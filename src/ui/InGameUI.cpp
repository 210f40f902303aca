/*
 * Runs the in-game panel through its canvas group: instant show and hide, a delayed fade-out, the
 * timer readout and the restart button.
 */
#include "ui/InGameUI.h"

#include "flow/AnalyticsManager.h"
#include "flow/GameManager.h"
#include "flow/TimeManager.h"
#include "level/LevelManager.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "utils/CanvasHelper.h"

namespace tethline {

void InGameUI::Show(float) {
  // The only fades on this group are the fade-outs of HideAfterSeconds.
  engine::Tweens::Kill(Group());
  // A delayed fade-out still pending here would hide the panel again, so it is killed first.
  CanvasHelper::Show(Group());
}

void InGameUI::Hide() { CanvasHelper::Hide(Group()); }

void InGameUI::HideAfterSeconds(float delay) {
  if (Group().alpha == 0.0f) return;  // already hidden
  CanvasHelper::Hide(Group(), FadeOutSeconds, delay);
}

void InGameUI::SetTimerText(float time) {
  // Stored even when no label is assigned.
  _timerText = TimeManager::Second2Min(time);
  if (timerText) timerText->text = _timerText;
}

void InGameUI::SetTimerState(bool isOpen) {
  _timerShown = isOpen;
  if (timerSection) timerSection->SetActive(isOpen);
}

void InGameUI::PressedRestartButton() {
  GameManager& hub = *GameManager::Instance;
  // Level numbers count from 0, so level 0 is reported as 1.
  hub.analyticsManager->LevelRestarted(hub.levelManager->CurrentLevelNo() + 1);
  Hide();
  hub.RestartLevel(true);
}

}  // namespace tethline
