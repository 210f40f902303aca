#pragma once
// The level texts of the start screen: "LEVEL n" labels, the numbers of the current and the next
// level, and a progress fill. A panel only by kind: showing and hiding it does nothing.
//
//   levelTexts                        every "LEVEL n" label (the start screen's, the in-game one)
//   currentLevelText, nextLevelText   n and n + 1
//   progressBarFillImage              the progress fill
//   UpdateLevelTexts(n)               the texts for the 1-based level number n
//   ResetProgress()                   stops the fill's tweens and empties it

#include <vector>

#include "platform/core/Object.h"
#include "ui/UIPanel.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace tethline {

class ProgressUI final : public UIPanel {
 public:
  std::vector<engine::Ref<engine::Text>> levelTexts;
  engine::Ref<engine::Text> currentLevelText;
  engine::Ref<engine::Text> nextLevelText;
  engine::Ref<engine::Image> progressBarFillImage;

  void Show(float) override {}
  void Hide() override {}
  void UpdateLevelTexts(int currentLeveNo);
  void ResetProgress();
};

}  // namespace tethline
