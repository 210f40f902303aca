#pragma once
// The win panel: fades in a second after the win, with its tap-to-continue button, which leads to
// the next level's start screen.
//
//   tapToContinueButtonCanvasGroup   the button's own group. It sits inside the panel's group, so
//                                    it fades in with the panel and takes a tap only once the
//                                    panel is fully in: no tap lands on a panel still invisible
//   Show(buttonDelay)                panel: 0.5 s fade after 1.0 s; button: 0.25 s fade after
//                                    `buttonDelay`
//   Hide()                           both groups at once, their fades still under way stopped
//   PressedTapToContinue()           hides the panel and sets the next level up behind the start
//                                    screen
//   ShowAfterSeconds(delay, buttonDelay)  Show(buttonDelay) after `delay` seconds of game time

#include "platform/core/Object.h"
#include "platform/tasks/Task.h"
#include "ui/UIPanel.h"

namespace engine {
class CanvasGroup;
}

namespace tethline {

class LevelCompletedUI final : public UIPanel {
 public:
  engine::Ref<engine::CanvasGroup> tapToContinueButtonCanvasGroup;

  void Show(float buttonDelay) override;
  void Hide() override;
  void PressedTapToContinue();
  using UIPanel::ShowAfterSeconds;
  void ShowAfterSeconds(float delay, float buttonDelay);

 private:
  engine::Task<> ShowLater(float delay, float buttonDelay);
};

}  // namespace tethline
