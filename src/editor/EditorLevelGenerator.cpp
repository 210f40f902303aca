/*
 * Turns a level record into scene objects for the editor and passes the current level on to the
 * game scene. GenerateLevel indexes the templates by name, swaps the old holder object for a new
 * one and then makes the copies under it. The index and the holder outlive that call, and
 * CreateNewObject and CreateVisualObject work from them: before the first GenerateLevel the index
 * is empty, so every template lookup fails. Play uses neither and goes through the stored
 * settings.
 */
#include "editor/EditorLevelGenerator.h"

#include <utility>
#include <vector>

#include "editor/EditorLevelObjectInfo.h"
#include "flow/Constants.h"
#include "platform/core/Log.h"
#include "platform/loop/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace tethline {
namespace {

constexpr const char* MapHolderName = "Generated Map";

}  // namespace

void EditorLevelGenerator::GenerateLevel(std::shared_ptr<EditorLevel> level) {
  currentLevel = std::move(level);
  if (!currentLevel) return;
  // A duplicate name returns here with currentLevel already replaced but the earlier holder and
  // its copies still in the scene.
  if (!CreateObjMap()) return;
  CreateParentGameObject();
  SpawnTiles();
}

bool EditorLevelGenerator::CreateObjMap() {
  _objToNameMap.clear();
  // Having no template list counts as success: the old preview is still removed, and each record
  // is then reported as unavailable.
  if (!availableLevelObjects) return true;
  for (const engine::Template& source : availableLevelObjects->availableObjects) {
    if (!_objToNameMap.emplace(source.name, source).second) {
      engine::Log::Error("The template " + source.name + " is listed twice in the available level objects.");
      return false;
    }
  }
  return true;
}

engine::Transform& EditorLevelGenerator::CreateParentGameObject() {
  engine::Transform& own = GetTransform();
  engine::Scene& scene = GetGameObject().GetScene();
  // Holders are gathered before any is destroyed, so the index loop runs over a child list that
  // does not change under it.
  std::vector<engine::Ref<engine::GameObject>> earlier;
  for (int i = 0; i < own.ChildCount(); ++i) {
    engine::GameObject& child = own.GetChild(i)->GetGameObject();
    if (child.Name() == MapHolderName) earlier.emplace_back(&child);
  }
  for (const engine::Ref<engine::GameObject>& holder : earlier) {
    if (holder) scene.DestroyImmediate(*holder);
  }
  engine::GameObject& holder = scene.CreateObject(MapHolderName);
  holder.GetTransform().SetParent(&own, true);
  _mapHolder = &holder.GetTransform();
  return holder.GetTransform();
}

void EditorLevelGenerator::SpawnTiles() {
  for (EditorLevel::LevelObjectData& record : currentLevel->levelObjects) {
    engine::GameObject* copy = CreateObject(record);
    if (copy == nullptr) continue;  // reported; the rest of the level is still shown
    auto& info = copy->AddComponent<EditorLevelObjectInfo>();
    // CreateObject has already set instantiatedObject, by which the record is found. Sharing
    // precedes Init so that the flags land in the record's data, not in data of the copy's own.
    info.ShareRecordInfo(currentLevel);
    info.Init();
  }
}

engine::GameObject* EditorLevelGenerator::CreateObject(EditorLevel::LevelObjectData& data) {
  const engine::Template* source = GetPrefab(data.prefabName);
  if (source == nullptr) return nullptr;
  engine::GameObject& copy = GetGameObject().GetScene().Instantiate(*source, _mapHolder.Get());
  engine::Transform& transform = copy.GetTransform();
  transform.SetPosition(data.position);
  transform.SetRotation(data.rotation);
  transform.SetLocalScale(data.scale);
  data.instantiatedObject = &copy;
  engine::Log::Info(copy.Name());
  return &copy;
}

const engine::Template* EditorLevelGenerator::GetPrefab(const std::string& prefabName) const {
  const auto found = _objToNameMap.find(prefabName);
  // Points into the map, so it holds only until the next CreateObjMap clears the index.
  if (found != _objToNameMap.end()) return &found->second;
  engine::Log::Error("Prefab " + prefabName + " is not available. Check the level generator inspector");
  return nullptr;
}

engine::GameObject* EditorLevelGenerator::CreateNewObject(EditorLevel::LevelObjectData data) {
  if (!currentLevel) {
    engine::Log::Error("There is no level to add the object to.");
    return nullptr;
  }
  currentLevel->levelObjects.push_back(std::move(data));
  // The parameter has been moved from, so the copy is made from the stored element;
  // instantiatedObject is thereby set on the level's own record. The record stays in the level
  // even when no copy can be made.
  return CreateObject(currentLevel->levelObjects.back());
}

engine::GameObject* EditorLevelGenerator::CreateVisualObject(EditorLevel::LevelObjectData& data) {
  return CreateObject(data);
}

// Hands the previewed level to the game scene: it is stored as the test level, tutorials are
// switched off, and the game scene is loaded at the end of this frame, where the hub takes it over.
void EditorLevelGenerator::Play() {
  if (!currentLevel) return;
  engine::Engine& running = engine::Engine::Get();
  engine::StoredSettings& stored = running.Settings();
  stored.SetInt(Constants::TestModeKey, 1);
  stored.SetString(Constants::TestLevelDataKey, currentLevel->ToJson());
  stored.SetInt(Constants::TutorialCloseKey, 1);
  running.LoadScene(GameSceneIndex);  // not flushed here: the game scene reads them in this run
}

}  // namespace tethline
