#pragma once
// The lose panel: fades in two seconds after the loss; one button replays the level at once, the
// other goes back to the level's start screen.
//
//   Show(buttonDelay)               0.5 s fade after 2.0 s (the delay is not read)
//   Hide()                          at once, its fade-in stopped if still under way
//   PressedTapToContinue(restart)   hides the panel and sets the same level up again: with true
//                                   play starts at once, with false behind the start screen

#include "ui/UIPanel.h"

namespace tethline {

class LevelFailedUI final : public UIPanel {
 public:
  void Show(float buttonDelay) override;
  void Hide() override;
  void PressedTapToContinue(bool restart);
};

}  // namespace tethline
