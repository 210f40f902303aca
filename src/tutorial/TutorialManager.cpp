#include "tutorial/TutorialManager.h"

#include "flow/GameManager.h"
#include "platform/loop/Engine.h"
#include "save/DataManager.h"

namespace tethline {

void TutorialManager::Initialize() {
  GameManager& hub = *GameManager::Instance;
  hub.StartAction.AddListener(this, &TutorialManager::OnLevelStart);
  hub.EndAction.AddListener(this, &TutorialManager::OnLevelEnd);
}

void TutorialManager::SetTutorial(TutorialType type) {
  if (engine::Engine::Get().Settings().GetInt("TutorialClose") == 1) return;
  if (type == _tutorialType) return;
  RunBranch(type);
  _tutorialType = type;  // recorded after the branch, whatever it showed
}

void TutorialManager::RunBranch(TutorialType type) {
  if (type == TutorialType::Obstacle) _obstacleOpened = true;
}

void TutorialManager::OnLevelStart() {
  switch (GameManager::Instance->dataManager->GameData().currentLevelNumber) {
    case 0: SetTutorial(TutorialType::PinSnap); break;
    case 1: SetTutorial(TutorialType::PinSnapTwoRopeOneTarget); break;
    case 2: SetTutorial(TutorialType::Stick); break;
    case 4: SetTutorial(TutorialType::StickUse); break;
    case 6: SetTutorial(TutorialType::DifferentColor); break;
    case 12: SetTutorial(TutorialType::FreeRope); break;
    case 17: SetTutorial(TutorialType::MultiColor); break;
    default: break;
  }
}

void TutorialManager::OnLevelEnd(bool isWin) {
  SetTutorial(TutorialType::None);
  if (_obstacleOpened && isWin) GameManager::Instance->dataManager->SetTutorialEnd(TutorialType::Obstacle);
}

}  // namespace tethline
