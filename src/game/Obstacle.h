#pragma once
// Something ropes must not touch. A marker: the game controller finds it in the parents of a
// touched collider.

#include "level/ILevelObject.h"
#include "level/IPoolObject.h"
#include "platform/scene/Component.h"

namespace tethline {

class Obstacle final : public engine::Component, public ILevelObject, public IPoolObject {
 public:
  void LevelGenerateInitialization(const LevelObjectInfo*) override;
  void Initialize() override;
  void PrepareToGame() override;
  void Reset() override;
};

}  // namespace tethline
