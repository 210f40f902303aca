#pragma once
// The in-game panel: the countdown of a timed level and the restart button.

#include <string>

#include "platform/tasks/Task.h"
#include "ui/UIPanel.h"

namespace tethline {

class InGameUI final : public UIPanel {
 public:
  void Show(float) override { _shown = true; }
  void Hide() override { _shown = false; }
  void HideAfterSeconds(float delay);
  void SetTimerText(float time);
  void SetTimerState(bool isOpen) { _timerShown = isOpen; }

  const std::string& TimerText() const { return _timerText; }
  bool IsTimerShown() const { return _timerShown; }

 private:
  engine::Task<> HideLater(float delay);
  std::string _timerText;
  bool _timerShown = false;
};

}  // namespace tethline
