#include "game/RopeManager.h"

#include "flow/GameManager.h"

namespace tethline {

void RopeManager::Initialize() {
  GameManager& hub = *GameManager::Instance;
  hub.StartAction.AddListener(this, &RopeManager::OnLevelStart);
  hub.EndAction.AddListener(this, &RopeManager::OnLevelEnd);
}

void RopeManager::OnFixedUpdate() {}

void RopeManager::OnLevelStart() { GameManager::Instance->inputManager->AddListener(this); }

void RopeManager::OnLevelEnd(bool) { GameManager::Instance->inputManager->RemoveListener(this); }

}  // namespace tethline
