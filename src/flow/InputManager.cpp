/*
 * Polls the primary button once a frame and passes at most one of the three drag calls to the
 * listeners. Listeners are held as raw pointers beside an engine object id, and that id tells
 * whether the pointer may still be followed.
 */
#include "flow/InputManager.h"

#include <algorithm>

#include "platform/input/Input.h"

namespace tethline {

void InputManager::Initialize() { _listeners.clear(); }

void InputManager::AddListener(IInputListener* listener) {
  if (listener == nullptr) return;
  const bool known = std::any_of(_listeners.begin(), _listeners.end(), [&](const Entry& e) { return e.listener == listener; });
  if (known) return;
  // A listener that is no engine object gets an empty id and is called without a liveness test, so
  // it must be removed before it is destroyed.
  const auto* object = dynamic_cast<const engine::Object*>(listener);
  _listeners.push_back({listener, object ? object->GetInstanceId() : engine::ObjectId{}});
}

void InputManager::RemoveListener(IInputListener* listener) {
  auto it = std::find_if(_listeners.begin(), _listeners.end(), [&](const Entry& e) { return e.listener == listener; });
  if (it != _listeners.end()) _listeners.erase(it);
}

void InputManager::Update() {
  // The press is tested before the hold, so a frame that reports both starts the drag, and OnDrag
  // follows from the next frame at the earliest.
  if (engine::Input::GetMouseButtonDown(0)) {
    DragStarted();
  } else if (engine::Input::GetMouseButton(0)) {
    Drag();
  } else if (engine::Input::GetMouseButtonUp(0)) {
    DragEnd();
  }
}

template <class Call>
void InputManager::Dispatch(Call call) {
  // The count is read anew before every step: a listener may add or remove listeners meanwhile.
  for (std::size_t i = 0; i < _listeners.size(); ++i) {
    // A copy, not a reference: a listener added during the call can make the vector reallocate.
    const Entry entry = _listeners[i];
    if (entry.object.index != 0 && !engine::Object::IsAlive(entry.object)) continue;
    call(*entry.listener);
  }
}

void InputManager::DragStarted() {
  Dispatch([](IInputListener& l) { l.OnDragStarted(); });
}
void InputManager::Drag() {
  Dispatch([](IInputListener& l) { l.OnDrag(); });
}
void InputManager::DragEnd() {
  Dispatch([](IInputListener& l) { l.OnDragEnd(); });
}

}  // namespace tethline
