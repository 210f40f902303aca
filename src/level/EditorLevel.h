#pragma once
// A level: its time limit and the ordered list of the objects on its board. The same record is
// a level file, the test level handed over by the level editor, and what the editor previews.
//
// Level-file text: one compact JSON object; members in field order; enums as integers; empty
// strings, arrays and records as null. Reading validates what a board needs (every record a kind
// that can stand on a board, with its position and rotation; an obstacle with its scale; a source
// hole with its colours; a target hole with its colours; a free rope with its data) and reports the
// first problem with its place, so a broken file never builds half a board. It also bounds what
// it reads: positions within the board's reach, obstacle scales, the countdown, the number of
// objects, of ropes a hole holds and of ropes in all, each far past anything a level designer uses; rotations are
// brought to unit length (one with none is refused). Past a bound, a clear error.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "level/LevelObjectInfo.h"
#include "level/PoolTags.h"
#include "platform/core/Object.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace engine {
class GameObject;
}

namespace tethline {

class EditorLevel {
 public:
  class LevelObjectData {
   public:
    engine::Vector3 position;
    engine::Quaternion rotation;
    engine::Vector3 scale;
    std::string prefabName;  // written as null when empty
    PoolTags poolTag = PoolTags::None;
    std::optional<LevelObjectInfo> objectInfo;
    engine::Ref<engine::GameObject> instantiatedObject;  // the editor preview's copy; never in JSON

    // Stores the values; the tag comes from the template name when that names a pool kind (letter
    // case ignored), else it stays None and "There is no tag for this prefab." is logged.
    LevelObjectData(engine::Vector3 position, engine::Quaternion rotation, engine::Vector3 scale, std::string prefabName,
                    std::optional<LevelObjectInfo> info);
  };

  static constexpr float MaxReach = 50;                 // |x|, |y|, |z| of a position, board units
  static constexpr float MaxScale = 50;                 // |x|, |y|, |z| of an obstacle's scale
  static constexpr float MaxLevelTime = 24 * 3600;      // seconds
  static constexpr std::size_t MaxLevelObjects = 500;   // a level of the game holds a dozen
  static constexpr std::size_t MaxHoleRopes = 12;       // colours of a hole, ropes a target takes
  static constexpr std::size_t MaxLevelRopes = 64;      // source holes' ropes and free ropes together
  static constexpr std::size_t MaxFileBytes = 4u << 20;  // a level file at the limits is far smaller

  float levelTime = 0;  // seconds of the countdown; 0: none
  std::vector<LevelObjectData> levelObjects;

  std::string ToJson() const;
  // Reads level-file text; nullopt with the reason in *error for text that cannot make a board.
  static std::optional<EditorLevel> FromJson(std::string_view text, std::string* error);

  // Level-editing tool: removes the first record whose preview copy stands within 0.1 of the
  // object, and destroys the object at once. Nothing changes when there is none.
  void TryToRemoveObject(engine::GameObject* object);

 private:
  static bool AreObjectsClose(engine::GameObject* obj1, engine::GameObject* obj2);
};

}  // namespace tethline
