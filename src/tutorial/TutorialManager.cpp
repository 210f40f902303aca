#include "tutorial/TutorialManager.h"

#include "flow/GameManager.h"

namespace tethline {

void TutorialManager::Initialize() {
  GameManager& hub = *GameManager::Instance;
  hub.StartAction.AddListener(this, &TutorialManager::OnLevelStart);
  hub.EndAction.AddListener(this, &TutorialManager::OnLevelEnd);
}

void TutorialManager::OnLevelStart() {}

void TutorialManager::OnLevelEnd(bool) {}

}  // namespace tethline
