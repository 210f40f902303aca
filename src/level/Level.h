#pragma once
// The component on a pooled level root: the rope solver object under which the whole board hangs,
// and the level's referee. When the root goes back to the pool (the level is cleared), the
// referee ends its work there: a rebuild during play takes the other pooled root, and the board
// left behind must not be refereed beside the new one.

#include "level/IPoolObject.h"
#include "platform/core/Object.h"
#include "platform/scene/Component.h"

namespace engine {
class Transform;
}

namespace tethline {

class GameController;

class Level final : public engine::Component, public IPoolObject {
 public:
  engine::Ref<engine::Transform> solver;
  engine::Ref<GameController> controller;

  void Initialize() override {}
  void PrepareToGame() override {}
  void Reset() override;
};

}  // namespace tethline
