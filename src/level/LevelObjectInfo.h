#pragma once
// Per-object data of a level record: the colours of a source hole's ropes, the colours and
// capacity of a target hole, the colour of a free rope, and three flags for the editing tool.

#include <optional>
#include <tuple>
#include <vector>

#include "level/ColorType.h"
#include "platform/json/Json.h"

namespace engine {
class GameObject;
}

namespace tethline {

class EditorLevelObjectInfo;

struct LevelObjectInfo {
  bool isSourceHole = false;                        // editor information
  std::optional<std::vector<ColorType>> sourceColors;  // one rope per entry, in order
  bool isTargetHole = false;                        // editor information
  std::optional<std::vector<ColorType>> targetColors;
  int canReceiveRopeCount = 1;
  bool freeRope = false;  // editor information
  ColorType freeRopeColor = ColorType::None;

  void SetSourceHole() { isSourceHole = true; }
  void SetTargetHole() { isTargetHole = true; }
  void SetFreeRope(const EditorLevelObjectInfo*) { freeRope = true; }

  bool operator==(const LevelObjectInfo&) const = default;

  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::make_tuple(Member("isSourceHole", &LevelObjectInfo::isSourceHole),
                           Member("sourceColors", &LevelObjectInfo::sourceColors),
                           Member("isTargetHole", &LevelObjectInfo::isTargetHole),
                           Member("targetColors", &LevelObjectInfo::targetColors),
                           Member("canReceiveRopeCount", &LevelObjectInfo::canReceiveRopeCount),
                           Member("freeRope", &LevelObjectInfo::freeRope),
                           Member("freeRopeColor", &LevelObjectInfo::freeRopeColor));
  }
};

}  // namespace tethline
