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
    _currentLevel = GetCurrentLevel(_currentLevelNo);
  }
  _generator->GenerateLevel(_currentLevel);
}

void LevelManager::ClearLevel() { _generator->ResetLevel(); }

EditorLevel LevelManager::GetCurrentLevel(int levelNo) const {
  if (levelNo >= 0 && levelNo < static_cast<int>(_levels.size())) return _levels[static_cast<std::size_t>(levelNo)];
  // Past the catalogue: a stored level picked with the number as seed, the same every time, and
  // the rest of the game's random sequence left as it was.
  const engine::Random::State saved = engine::Random::GetState();
  engine::Random::InitState(levelNo);
  EditorLevel pick = RandomHelper::GetRandomElement(_levels);
  engine::Random::SetState(saved);
  return pick;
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
