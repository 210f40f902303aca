/*
 * Writes the level number into whichever labels are wired and empties the progress fill.
 */
#include "ui/ProgressUI.h"

#include <string>

#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace tethline {

void ProgressUI::UpdateLevelTexts(int currentLeveNo) {
  for (const engine::Ref<engine::Text>& label : levelTexts) {
    if (!label) continue;
    // The text changes at once, while the label fades from its present alpha to opaque.
    engine::Tweens::Fade(*label, 1.0f, 0.25f);
    label->text = "LEVEL " + std::to_string(currentLeveNo);
  }
  if (currentLevelText) currentLevelText->text = std::to_string(currentLeveNo);
  if (nextLevelText) nextLevelText->text = std::to_string(currentLeveNo + 1);
}

void ProgressUI::ResetProgress() {
  if (!progressBarFillImage) return;
  // A tween still running would overwrite the zero on its next step.
  engine::Tweens::Kill(*progressBarFillImage);
  progressBarFillImage->fillAmount = 0.0f;
}

}  // namespace tethline
