#pragma once
// The level-end panel: a container that shows the win panel after a win and the lose panel after
// a loss. Its own canvas group is not used: it shows and hides by its object's activation.
//
//   levelCompletedUI, levelFailedUI   the two panels
//   SetWin(isWin), IsWin()            which one the next Show shows (the lose panel until set)
//   Show(buttonDelay)                 that panel shown, then the own object activated (the delay
//                                     is not passed on)
//   Hide()                            both panels hidden, the own object deactivated

#include "platform/core/Object.h"
#include "ui/UIPanel.h"

namespace tethline {

class LevelCompletedUI;
class LevelFailedUI;

class EndUI final : public UIPanel {
 public:
  engine::Ref<LevelCompletedUI> levelCompletedUI;
  engine::Ref<LevelFailedUI> levelFailedUI;

  void Show(float buttonDelay) override;
  void Hide() override;
  void SetWin(bool isWin) { _isWin = isWin; }
  bool IsWin() const { return _isWin; }

 private:
  bool _isWin = false;
};

}  // namespace tethline
