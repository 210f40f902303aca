#pragma once
// The start screen, shown before every level: the start and settings buttons, the strip of level
// badges and the level texts. When the level number has changed since it was last shown (after a
// win) the strip slides on from the won level to the next one.
//
//   StartUI(levelStrip)       the strip holding the badges; its anchored y now is its rest place
//   progressUI, levelCursors  the level texts; the badges, cursor 0 first, each 460 units above
//                             the one before (the slide brings cursor 1 to cursor 0's place)
//   Show(buttonDelay)         badges and strip reset for the saved level + 1, a 0.1 s fade in,
//                             the strip animation when the number changed (the delay is not read)
//   Hide()                    at once, its fade-in stopped if still under way
//   Animate()                 the strip animation (Show calls it)
//   PressedStartButton()      hides the screen and starts play
//   PressedSettingsButton()   opens the settings panel
//   SetLevelText(n)           the level texts for the 1-based level number n
//   LevelNumber()             the last number given to SetLevelText

#include <vector>

#include "platform/core/Object.h"
#include "ui/UIPanel.h"

namespace engine {
class RectTransform;
}

namespace tethline {

class LevelCursor;
class ProgressUI;

class StartUI final : public UIPanel {
 public:
  static constexpr float BadgeSpacing = 460.0f;  // canvas units between two badges of the strip

  explicit StartUI(engine::Ref<engine::RectTransform> levelStrip = nullptr);

  engine::Ref<ProgressUI> progressUI;
  std::vector<engine::Ref<LevelCursor>> levelCursors;

  void Show(float buttonDelay) override;
  void Hide() override;
  void Animate();
  void PressedStartButton();
  void PressedSettingsButton();
  void SetLevelText(int levelIndex);
  int LevelNumber() const { return _levelNumber; }

 private:
  void StartLevel();
  LevelCursor* Cursor(std::size_t index) const;  // nullptr when missing

  engine::Ref<engine::RectTransform> _rectTransformLevel;
  bool _isFirstOpen = true;
  int _preLevel = 0;
  float _defaultRectYPosition = 0.0f;
  int _levelNumber = 0;
};

}  // namespace tethline
