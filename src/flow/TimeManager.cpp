/*
 * Runs one countdown behind two flags: the level must be timed and its first pick made before a
 * frame takes time off. Set-up clears the second flag, so a restarted level waits for a new pick
 * with its full time showing.
 */
#include "flow/TimeManager.h"

#include <cmath>

#include "flow/GameManager.h"
#include "platform/loop/Time.h"
#include "ui/InGameUI.h"

namespace tethline {

void TimeManager::SetUpLevel(float time) {
  if (time != 0) {
    _isTimerLevel = true;
    _timer = time;
    _levelTime = time;
    _inGameUI->SetTimerText(time);
  } else {
    _isTimerLevel = false;
  }
  _inGameUI->SetTimerState(_isTimerLevel);
  _isGameStarted = false;
}

void TimeManager::SetStarted() { _isGameStarted = true; }

void TimeManager::ProcessTime() {
  if (!_isTimerLevel || !_isGameStarted) return;
  _timer -= engine::Time::DeltaTime();
  // The negated test also catches a timer that is not a number, which a plain <= 0 would let run
  // on.
  if (!(_timer > 0)) {
    _timer = 0;
    GameManager::Instance->EndLevel(false);
  }
  _inGameUI->SetTimerText(_timer);
}

// Rounds down to whole seconds: 125.7 gives 2 minutes and 5 seconds, \"02:05\", and 59.9 gives
// \"00:59\".
std::string TimeManager::Second2Min(float sec) {
  std::string minutesText;
  float secondsValue;
  if (sec >= 60) {
    const int minutes = static_cast<int>(std::floor(sec / 60));
    secondsValue = std::floor(std::fmod(sec, 60.0f));
    minutesText = (minutes < 10 ? "0" : "") + std::to_string(minutes);
  } else {
    minutesText = "00";
    secondsValue = sec;
  }
  const int seconds = static_cast<int>(std::floor(secondsValue));
  const std::string secondsText = (secondsValue < 10 ? "0" : "") + std::to_string(seconds);
  return minutesText + ":" + secondsText;
}

}  // namespace tethline
