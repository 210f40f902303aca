#pragma once
// Pick, drag and drop of the ropes' pins. Takes pointer input from the level start to the level
// end. The picking, dragging and dropping themselves come with the rope pieces; until then the
// manager only follows the level events and the pointer.

#include "flow/InputManager.h"
#include "platform/scene/Component.h"

namespace tethline {

class RopeManager final : public engine::Component, public IInputListener {
 public:
  void Initialize();
  void OnFixedUpdate();  // every physics step of play: the held pin follows the pointer

  void OnDragStarted() override {}
  void OnDrag() override {}
  void OnDragEnd() override {}

 private:
  void OnLevelStart();
  void OnLevelEnd(bool isWin);
};

}  // namespace tethline
