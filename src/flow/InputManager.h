#pragma once
// Turns the primary pointer into three calls: a drag starts (pressed this frame), goes on (held),
// ends (released this frame), and hands each to its listeners in the order they were added. The
// pointer position is not passed: listeners read it from the engine's input.

#include <vector>

#include "platform/core/Object.h"
#include "platform/scene/Component.h"

namespace tethline {

class IInputListener {
 public:
  virtual ~IInputListener() = default;
  virtual void OnDragStarted() = 0;
  virtual void OnDrag() = 0;
  virtual void OnDragEnd() = 0;
};

class InputManager final : public engine::Component {
 public:
  void Initialize();
  void AddListener(IInputListener* listener);     // at most once
  void RemoveListener(IInputListener* listener);  // nothing when absent

 protected:
  void Update() override;

 private:
  struct Entry {
    IInputListener* listener;
    engine::ObjectId object;  // the listener's engine object, when it is one: skipped once destroyed
  };
  template <class Call>
  void Dispatch(Call call);
  void DragStarted();
  void Drag();
  void DragEnd();

  std::vector<Entry> _listeners;
};

}  // namespace tethline
