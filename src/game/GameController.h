#pragma once
// The referee of one level: the registry of its ropes and poles and their contact states. The
// registry, the contact handling and the rope-crossing watcher come with the rope pieces; until
// then the controller only takes its per-build and per-frame calls.

#include "platform/scene/Component.h"

namespace engine {
class GameObject;
}

namespace tethline {

class GameController final : public engine::Component {
 public:
  void Initialize() {}                       // at every level build, before its objects exist
  void ControlObject(engine::GameObject&) {}  // registers the rope and pole an object carries
  void OnUpdate() {}                         // every frame of play
};

}  // namespace tethline
