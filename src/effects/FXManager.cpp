#include "effects/FXManager.h"

#include "flow/GameManager.h"

namespace tethline {

void FXManager::Initialize() { GameManager::Instance->CompletedAction.AddListener(this, &FXManager::OnLevelCompleted); }

void FXManager::OnLevelCompleted(int) { ++_played; }

}  // namespace tethline
