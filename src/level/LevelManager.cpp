#include "level/LevelManager.h"

#include "flow/GameManager.h"
#include "flow/GameSettings.h"
#include "level/Levels.h"
#include "platform/loop/Engine.h"
#include "platform/random/Random.h"
#include "save/DataManager.h"
#include "utils/RandomHelper.h"

namespace tethline {

void LevelManager::Initialize() {
  SetInitialLevel();
  _generator = std::make_unique<LevelGenerator>();
  std::optional<std::vector<EditorLevel>> levels = GameManager::Instance->settings->levels->GetLevels();
  if (levels) {
    _levels = std::move(*levels);
  } else {
    engine::Engine::Get().RequestQuit(1);
  }
}

void LevelManager::SetInitialLevel() {
  _currentLevelNo = GameManager::Instance->dataManager->GameData().currentLevelNumber;
}

void LevelManager::SetUpLevel() {
  ClearLevel();
  if (!enableTestLevel) {
    if (_levels.empty()) return;  // a damaged catalogue: the program is ending, build nothing
    CopyLevel(_currentLevelNo, _currentLevel);
  }
  _generator->GenerateLevel(_currentLevel);
}

void LevelManager::ClearLevel() { _generator->ResetLevel(); }

// Copied into what `into` holds, so building the same board again allocates nothing.
void LevelManager::CopyLevel(int levelNo, EditorLevel& into) const {
  if (levelNo >= 0 && levelNo < static_cast<int>(_levels.size())) {
    into = _levels[static_cast<std::size_t>(levelNo)];
    return;
  }
  // Past the catalogue: a stored level picked with the number as seed, the same every time, and
  // the rest of the game's random sequence left as it was.
  const engine::Random::State saved = engine::Random::GetState();
  engine::Random::InitState(levelNo);
  into = RandomHelper::GetRandomElement(_levels);
  engine::Random::SetState(saved);
}

void LevelManager::NextLevel() {
  OnLevelCompleted(_currentLevelNo);
  _currentLevelNo += 1;
}

void LevelManager::OnLevelCompleted(int completedLevelIndex) {
  if (GameManager::Instance) GameManager::Instance->CompletedAction.Raise(completedLevelIndex);
}

void LevelManager::SetTestLevel(std::string_view levelData) {
  std::optional<EditorLevel> level = GameManager::Instance->settings->levels->GetTestLevel(levelData);
  if (!level) return;
  enableTestLevel = true;
  _currentLevel = std::move(*level);
}

}  // namespace tethline
