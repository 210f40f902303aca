#pragma once
// The settings panel: the sound and haptics switches and the close button.

#include "ui/UIPanel.h"

namespace tethline {

class SettingsUI final : public UIPanel {
 public:
  void Show(float) override { _shown = true; }
  void Hide() override { _shown = false; }
};

}  // namespace tethline
