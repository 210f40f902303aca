#pragma once
// An object built from a level record: receives the record's per-object data once per build.

namespace tethline {

struct LevelObjectInfo;

class ILevelObject {
 public:
  virtual ~ILevelObject() = default;
  // `info` is the record's objectInfo; null for records that carry none (poles, obstacles).
  virtual void LevelGenerateInitialization(const LevelObjectInfo* info) = 0;
};

}  // namespace tethline
