#pragma once
// The in-game panel, up while a level is played: the countdown of a timed level and the restart
// button. It fades out shortly after the level ends.
//
//   timerText, timerSection   the countdown's label and the object holding the countdown display
//   Show(buttonDelay)         at once; stops a fade-out still pending from the last level end, so
//                             a player who continues quickly keeps the panel (the delay is unread)
//   Hide()                    at once
//   HideAfterSeconds(delay)   unless the panel is already transparent, fades it out over 0.5 s
//                             after `delay` (unscaled seconds); then it is inactive
//   SetTimerText(seconds)     the countdown as "mm:ss"; TimerText() reads it back
//   SetTimerState(isOpen)     the timer section on or off; IsTimerShown() reads it back
//   PressedRestartButton()    reports the restart, hides the panel and replays the level at once

#include <string>

#include "platform/core/Object.h"
#include "ui/UIPanel.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace tethline {

class InGameUI final : public UIPanel {
 public:
  static constexpr float FadeOutSeconds = 0.5f;

  engine::Ref<engine::Text> timerText;
  engine::Ref<engine::GameObject> timerSection;

  void Show(float buttonDelay) override;
  void Hide() override;
  void HideAfterSeconds(float delay);
  void SetTimerText(float time);
  void SetTimerState(bool isOpen);
  void PressedRestartButton();

  const std::string& TimerText() const { return _timerText; }
  bool IsTimerShown() const { return _timerShown; }

 private:
  std::string _timerText;
  bool _timerShown = false;
};

}  // namespace tethline
