#pragma once
// The start screen: the level to play, the start and settings buttons.

#include "ui/UIPanel.h"

namespace tethline {

class StartUI final : public UIPanel {
 public:
  void Show(float) override { _shown = true; }
  void Hide() override { _shown = false; }
  void SetLevelText(int levelNumber) { _levelNumber = levelNumber; }  // 1-based, as the player counts
  int LevelNumber() const { return _levelNumber; }

 private:
  int _levelNumber = 0;
};

}  // namespace tethline
