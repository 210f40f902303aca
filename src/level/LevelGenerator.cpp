/*
 * Builds a board by spawning a level root and then one pooled object per record, noting each in a
 * list that ResetLevel uses to return them. GenerateLevel does not clear the previous board, so
 * ResetLevel has to run before it, as LevelManager does.
 */
#include "level/LevelGenerator.h"

#include <algorithm>

#include "flow/GameManager.h"
#include "game/GameController.h"
#include "level/ILevelObject.h"
#include "level/Level.h"
#include "level/ObjectPool.h"
#include "platform/scene/GameObject.h"

namespace tethline {

LevelGenerator::LevelGenerator() : _objectPool(GameManager::Instance->objectPool) {
  _currentLevelPoolObjectsDictionary.reserve(64);
}

void LevelGenerator::GenerateLevel(const EditorLevel& level) {
  engine::GameObject* root = _objectPool->SpawnFromPool(PoolTags::Level, {0, 0, 0}, engine::Quaternion::identity);
  if (root == nullptr) return;
  Level* levelRoot = root->GetComponent<Level>();
  if (levelRoot == nullptr) return;
  AddObject(levelRoot->GetGameObject(), PoolTags::Level);
  // The controller is initialized before the loop because CreateObject hands it every spawned
  // object.
  levelRoot->controller->Initialize();
  for (const EditorLevel::LevelObjectData& record : level.levelObjects) CreateObject(record, *levelRoot);
}

engine::GameObject* LevelGenerator::CreateObject(const EditorLevel::LevelObjectData& record, Level& level) {
  engine::GameObject* object = _objectPool->SpawnFromPool(record.poolTag, record.position, record.rotation);
  if (object == nullptr) return nullptr;
  if (record.poolTag == PoolTags::Obstacle) object->GetTransform().SetLocalScale(record.scale);
  // Parenting comes before the initialization below, so an object that searches its parents for
  // the GameController can already find it.
  object->GetTransform().SetParent(level.solver.Get(), true);
  if (auto* levelObject = object->GetComponent<ILevelObject>()) {
    levelObject->LevelGenerateInitialization(record.objectInfo ? &*record.objectInfo : nullptr);
  }
  level.controller->ControlObject(*object);
  AddObject(*object, record.poolTag);
  return object;
}

void LevelGenerator::ResetLevel() {
  ObjectPool& pool = *GameManager::Instance->objectPool;
  for (auto& [object, tag] : _currentLevelPoolObjectsDictionary) {
    // A Ref whose object has been destroyed since gives null and is skipped.
    if (engine::GameObject* live = object.Get()) pool.DestroyToPool(tag, *live);
  }
  _currentLevelPoolObjectsDictionary.clear();
}

void LevelGenerator::AddObject(engine::GameObject& obj, PoolTags tag) {
  const engine::Ref<engine::GameObject> ref = &obj;
  auto it = std::find_if(_currentLevelPoolObjectsDictionary.begin(), _currentLevelPoolObjectsDictionary.end(),
                         [&](const auto& entry) { return entry.first == ref; });
  // A second entry for the same object would return it to the pool twice, so a repeated call only
  // updates the tag.
  if (it != _currentLevelPoolObjectsDictionary.end()) {
    it->second = tag;  // registered once per build
    return;
  }
  _currentLevelPoolObjectsDictionary.emplace_back(ref, tag);
}

}  // namespace tethline
