#pragma once
// The game scene's levels: the number of the level being played, the record it maps to (a
// stored level, or past the last one a stored level picked with the number as seed), the board
// built from it, and the report of a won level. A test level handed over by the level editor
// replaces the catalogue for the rest of the run.

#include <memory>
#include <string_view>
#include <vector>

#include "level/EditorLevel.h"
#include "level/LevelGenerator.h"
#include "platform/core/Object.h"
#include "platform/scene/Component.h"

namespace engine {
class GameObject;
}

namespace tethline {

class LevelManager final : public engine::Component {
 public:
  bool enableTestLevel = false;

  int CurrentLevelNo() const { return _currentLevelNo; }
  LevelGenerator& Generator() { return *_generator; }
  const EditorLevel& CurrentLevel() const { return _currentLevel; }

  // Takes the saved level number, makes the generator and reads the catalogue. A damaged
  // catalogue (a file missing or unreadable) asks the program to end with exit code 1.
  void Initialize();
  void SetUpLevel();  // the old board back to the pool, the current level built
  void NextLevel();   // raises CompletedAction with the won number, then counts one up
  // The given text is played at every set-up for the rest of the run; text that cannot make a
  // board is reported and the catalogue stays in play.
  void SetTestLevel(std::string_view levelData);

  bool CatalogueLoaded() const { return !_levels.empty(); }

 private:
  void SetInitialLevel();
  void ClearLevel();
  void CopyLevel(int levelNo, EditorLevel& into) const;
  void OnLevelCompleted(int completedLevelIndex);

  std::vector<EditorLevel> _levels;
  int _currentLevelNo = 0;
  std::unique_ptr<LevelGenerator> _generator;
  EditorLevel _currentLevel;
  engine::Ref<engine::GameObject> _levelObject;  // nothing sets it
};

}  // namespace tethline
