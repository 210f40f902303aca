#pragma once
// The component on a pooled level root: the rope solver object under which the whole board hangs,
// and the level's referee.

#include "platform/core/Object.h"
#include "platform/scene/Component.h"

namespace engine {
class Transform;
}

namespace tethline {

class GameController;

class Level final : public engine::Component {
 public:
  engine::Ref<engine::Transform> solver;
  engine::Ref<GameController> controller;
};

}  // namespace tethline
