/*
 * Links a preview copy to its level record by searching the level for the record whose
 * instantiatedObject is this object. Info and Init both go through that search, so they act on the
 * record's data when it exists and on the component's own otherwise.
 */
#include "editor/EditorLevelObjectInfo.h"

#include <utility>

#include "game/FreeTethline.h"
#include "game/SourceHole.h"
#include "game/TargetHole.h"
#include "platform/scene/GameObject.h"

namespace tethline {

void EditorLevelObjectInfo::ShareRecordInfo(std::weak_ptr<EditorLevel> level) { _level = std::move(level); }

// The level is held weakly, so this gives nullptr once the level is gone. The pointer aims into
// the level's list; use it at once and don't keep it across changes to the list.
EditorLevel::LevelObjectData* EditorLevelObjectInfo::Record() const {
  const std::shared_ptr<EditorLevel> level = _level.lock();
  if (!level) return nullptr;
  for (EditorLevel::LevelObjectData& record : level->levelObjects) {
    if (record.instantiatedObject.Get() == &GetGameObject()) return &record;
  }
  return nullptr;
}

LevelObjectInfo* EditorLevelObjectInfo::Info() {
  if (EditorLevel::LevelObjectData* record = Record(); record != nullptr && record->objectInfo) {
    return &*record->objectInfo;
  }
  return _ownInfo ? &*_ownInfo : nullptr;
}

void EditorLevelObjectInfo::Init() {
  LevelObjectInfo* info = Info();
  if (info == nullptr) info = &_ownInfo.emplace();  // capacity 1; the record stays without data
  // Only ever set: a flag the record already carries stays.
  const engine::GameObject& object = GetGameObject();
  // Kinds are tested independently, so an object carrying several of these components gets several
  // flags.
  if (object.GetComponent<SourceHole>() != nullptr) info->isSourceHole = true;
  if (object.GetComponent<TargetHole>() != nullptr) info->isTargetHole = true;
  if (object.GetComponent<FreeTethline>() != nullptr) info->freeRope = true;
}

}  // namespace tethline
