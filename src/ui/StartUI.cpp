/*
 * Drives the start screen from one number, the saved level index, which is read afresh on each
 * call. Showing the panel labels the badges, puts the strip back at rest and, when the level
 * differs from the last showing, hands over to the slide. The slide relabels the same badges one
 * level lower, so that it ends on the level to play. The button handlers only pass on to the game
 * manager and its state machine.
 */
#include "ui/StartUI.h"

#include "flow/GameManager.h"
#include "flow/UIStateMachine.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "save/DataManager.h"
#include "ui/LevelCursor.h"
#include "ui/ProgressUI.h"
#include "utils/CanvasHelper.h"

namespace tethline {
namespace {

// The same value serves two readings: saved 4 means level 4 was the last one won and level 5 is to
// be played.
int SavedLevelIndex() { return GameManager::Instance->dataManager->GameData().currentLevelNumber; }

}  // namespace

StartUI::StartUI(engine::Ref<engine::RectTransform> levelStrip) : _rectTransformLevel(levelStrip) {
  // Read once here, so the strip must be at rest now; Show and Animate both place it from this
  // value.
  if (_rectTransformLevel) _defaultRectYPosition = _rectTransformLevel->AnchoredPosition().y;
}

LevelCursor* StartUI::Cursor(std::size_t index) const {
  return index < levelCursors.size() ? levelCursors[index].Get() : nullptr;
}

void StartUI::Show(float) {
  const int cur = SavedLevelIndex() + 1;
  for (std::size_t i = 0; i < levelCursors.size(); ++i) {
    if (levelCursors[i]) levelCursors[i]->Init(cur + static_cast<int>(i), cur);
  }
  // Undoes what Animate leaves behind: the strip 460 units lower and the first badge scaled to
  // nothing.
  if (_rectTransformLevel) engine::Tweens::AnchorPosY(*_rectTransformLevel, _defaultRectYPosition, 0.0f);
  if (LevelCursor* first = Cursor(0)) engine::Tweens::Scale(first->GetTransform(), 0.7f, 0.0f);
  CanvasHelper::Show(Group(), 0.1f, 0.0f);

  // The first showing only records the level; _preLevel starts at 0 and would otherwise set off a
  // slide.
  if (_isFirstOpen) {
    _preLevel = cur;
    _isFirstOpen = false;
  } else if (_preLevel != cur) {
    // Recorded before the slide, so another showing at the same level stays still.
    _preLevel = cur;
    Animate();
  }
}

void StartUI::Animate() {
  const int level = SavedLevelIndex();  // the 1-based number of the level just won
  // Saved 5 turns badges 6, 7, 8 into 5, 6, 7, with 5 as the current one.
  for (std::size_t i = 0; i < levelCursors.size(); ++i) {
    if (levelCursors[i]) levelCursors[i]->Init(level + static_cast<int>(i), level);
  }
  if (_rectTransformLevel) {
    // Held by value, because the callback runs about 1.1 s later (0.5 delay, 0.6 slide), when this
    // function's locals are gone.
    const engine::Ref<LevelCursor> next = Cursor(1);
    engine::Tweens::AnchorPosY(*_rectTransformLevel, _defaultRectYPosition - BadgeSpacing, 0.6f)
        .SetEase(engine::Ease::OutFlash)
        .SetDelay(0.5f)
        .OnComplete([next, level] {
          if (!next) return;
          engine::Tweens::PunchScale(next->GetTransform(), {0.2f, 0.2f, 0.2f}, 0.4f, 2, 1.0f);
          next->Init(level + 1, level + 1);
        });
  }
  if (LevelCursor* first = Cursor(0)) engine::Tweens::Scale(first->GetTransform(), 0.0f, 0.9f).SetDelay(0.5f);
}

void StartUI::Hide() {
  // A restart passes through the start screen within one call: its fade-in must not go on to
  // leave the hidden panel opaque and taking touches for its next showing.
  engine::Tweens::Kill(Group());
  CanvasHelper::Hide(Group());
}

void StartUI::PressedStartButton() { StartLevel(); }

void StartUI::PressedSettingsButton() { GameManager::Instance->uIStateMachine->SetStateWithKey(UIState::Settings); }

void StartUI::SetLevelText(int levelIndex) {
  _levelNumber = levelIndex;
  if (progressUI) progressUI->UpdateLevelTexts(levelIndex);
}

void StartUI::StartLevel() {
  Hide();
  GameManager::Instance->StartLevel();
}

}  // namespace tethline
