#pragma once
// The level-end panel: the win panel or the lose panel, as the last level end said.

#include "ui/UIPanel.h"

namespace tethline {

class EndUI final : public UIPanel {
 public:
  void Show(float) override { _shown = true; }
  void Hide() override { _shown = false; }
  void SetWin(bool isWin) { _isWin = isWin; }
  bool IsWin() const { return _isWin; }

 private:
  bool _isWin = false;
};

}  // namespace tethline
