#pragma once
// Builds a level record into a board of pooled objects under a pooled level root, and gives
// every one of them back to the pool before the next board is built.

#include <utility>
#include <vector>

#include "level/EditorLevel.h"
#include "level/PoolTags.h"
#include "platform/core/Object.h"

namespace engine {
class GameObject;
}

namespace tethline {

class Level;
class ObjectPool;

class LevelGenerator {
 public:
  LevelGenerator();  // takes the hub's object pool

  void GenerateLevel(const EditorLevel& level);
  void ResetLevel();  // every registered object back to the pool, in registration order
  // Registers one more pooled object of the current board (a target hole's count text).
  void AddObject(engine::GameObject& obj, PoolTags tag);

  std::size_t RegisteredCount() const { return _currentLevelPoolObjectsDictionary.size(); }

 private:
  engine::GameObject* CreateObject(const EditorLevel::LevelObjectData& record, Level& level);

  // Registration order matters (the root goes back first), so a list rather than a map; it keeps
  // its capacity from board to board.
  std::vector<std::pair<engine::Ref<engine::GameObject>, PoolTags>> _currentLevelPoolObjectsDictionary;
  engine::Ref<ObjectPool> _objectPool;
};

}  // namespace tethline
