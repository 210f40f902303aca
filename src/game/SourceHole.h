#pragma once
// A hole ropes start from: at every level build it takes one rope per listed colour from the
// pool, fans them out 30 degrees apart toward world -Z, and gives them back to the pool when it
// goes back itself.

#include <optional>
#include <vector>

#include "level/ILevelObject.h"
#include "level/IPoolObject.h"
#include "level/LevelObjectInfo.h"
#include "platform/core/Object.h"
#include "platform/scene/Component.h"

namespace engine {
class GameObject;
}

namespace tethline {

class HoleCanvas;
class TethlinePoint;

class SourceHole final : public engine::Component, public ILevelObject, public IPoolObject {
 public:
  engine::Ref<HoleCanvas> holeCanvas;
  engine::Ref<engine::GameObject> cylinder;  // part of the look; nothing reads it

  const LevelObjectInfo& Info() const { return _info; }
  const std::vector<engine::Ref<TethlinePoint>>& Tethlines() const { return _tethlines; }

  void LevelGenerateInitialization(const LevelObjectInfo* info) override;
  void Initialize() override {}
  void PrepareToGame() override {}
  void Reset() override;
  void SetRopeCountText();  // walks the ropes; shows nothing

  // Fan angle of rope i of n, degrees: from the largest down in steps of 30, symmetric about 0.
  static int FanAngle(int i, int n);

 private:
  void SpawnRopes();
  void SetSourceHoleColor();

  LevelObjectInfo _info;
  std::vector<engine::Ref<TethlinePoint>> _tethlines;
};

}  // namespace tethline
