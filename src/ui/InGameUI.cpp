#include "ui/InGameUI.h"

#include "flow/TimeManager.h"
#include "platform/tasks/Scheduler.h"

namespace tethline {

void InGameUI::HideAfterSeconds(float delay) {
  if (_shown) HideLater(delay);
}

engine::Task<> InGameUI::HideLater(float delay) {
  co_await engine::WaitSeconds(delay);
  Hide();
}

void InGameUI::SetTimerText(float time) { _timerText = TimeManager::Second2Min(time); }

}  // namespace tethline
