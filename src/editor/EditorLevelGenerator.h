#pragma once
// The level editor scene's component. It previews a level record by copying the record's
// templates into the scene under one object named "Generated Map", offers the level-editing tool
// the operations it calls, and hands the level over to the game scene as the test level.
//
//   currentLevel             the level being edited (set in the scene; GenerateLevel replaces it)
//   groundLayer              layer mask for the tool; nothing else reads it
//   availableLevelObjects    the templates records may name
//   GenerateLevel(level)     previews `level`, which becomes the current level (none: clears it
//                            and previews nothing). Earlier "Generated Map" children go first
//   CreateNewObject(data)    appends a record to the current level and makes its copy
//   CreateVisualObject(data) makes a copy of a record without adding it; sets its instantiatedObject
//   Play()                   the hand-over: stores the level for the game scene, then opens it
//   AvailableLevelObjects(), GroundLayer()   read-only, for the tool
// A copy is "<template>(Clone)" at the record's world position and rotation, with the record's
// local scale whatever its kind. A record whose template is not listed is reported and gets no
// copy; the other records are still previewed.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "editor/AvailableLevelObjects.h"
#include "level/EditorLevel.h"
#include "platform/core/Object.h"
#include "platform/scene/Component.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace tethline {

class EditorLevelGenerator final : public engine::Component {
 public:
  static constexpr int GameSceneIndex = 1;  // the build index the hand-over opens

  std::shared_ptr<EditorLevel> currentLevel;
  std::uint32_t groundLayer = 0;
  std::shared_ptr<const tethline::AvailableLevelObjects> availableLevelObjects;

  void GenerateLevel(std::shared_ptr<EditorLevel> level);
  // Nullptr when the template is not available, or when there is no current level to add to.
  engine::GameObject* CreateNewObject(EditorLevel::LevelObjectData data);
  engine::GameObject* CreateVisualObject(EditorLevel::LevelObjectData& data);

  // The hand-over. Without a current level nothing is stored and the scene stays. Call it inside a
  // frame (the play button and the Enter key do): the game scene replaces this one at its end.
  void Play();

  const std::shared_ptr<const tethline::AvailableLevelObjects>& AvailableLevelObjects() const {
    return availableLevelObjects;
  }
  std::uint32_t GroundLayer() const { return groundLayer; }

 private:
  bool CreateObjMap();  // false when a template name is listed twice: the preview stops
  engine::Transform& CreateParentGameObject();
  void SpawnTiles();
  engine::GameObject* CreateObject(EditorLevel::LevelObjectData& data);
  const engine::Template* GetPrefab(const std::string& prefabName) const;

  engine::Ref<engine::Transform> _mapHolder;
  std::map<std::string, engine::Template, std::less<>> _objToNameMap;  // template name -> template
};

}  // namespace tethline
