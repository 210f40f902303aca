#pragma once
// Marks a preview copy made by the level editor and holds the object data of the record it stands
// for. The data is the record's own, shared rather than copied: flags set here are the record's,
// so they travel into the next level file written from it. A record without data gets one on the
// copy only. The record is found again by its preview copy at every use, so adding or removing
// other records never leaves the copy holding someone else's data.
//
//   ShareRecordInfo(level)   shares the data of the record of `level` whose preview copy is this
//                            object (the preview sets the copy as the record's instantiatedObject
//                            first)
//   Info()                   the data: the record's while it has some, else the copy's own;
//                            nullptr when there is neither (before Init)
//   Init()                   completes and marks the data: a copy's own when there is none, then
//                            isSourceHole / isTargetHole / freeRope by what the object carries

#include <memory>
#include <optional>

#include "level/EditorLevel.h"
#include "level/LevelObjectInfo.h"
#include "platform/scene/Component.h"

namespace tethline {

class EditorLevelObjectInfo final : public engine::Component {
 public:
  void ShareRecordInfo(std::weak_ptr<EditorLevel> level);
  LevelObjectInfo* Info();
  void Init();

 private:
  EditorLevel::LevelObjectData* Record() const;

  std::weak_ptr<EditorLevel> _level;
  std::optional<LevelObjectInfo> _ownInfo;
};

}  // namespace tethline
