/*
 * Turns presses and releases of the primary button into handler calls. The event systems share one
 * list, and only the one Current picks goes past the start of Update. Press hit-tests the pointer,
 * remembers which objects are due the up and click events, then calls the down handlers; Release
 * works from those remembered objects, so it needs a press before it. Deliver makes the calls and
 * keeps a throwing handler from stopping the rest.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"

namespace engine {
namespace {

std::vector<EventSystem*>& Registry() {
  static std::vector<EventSystem*> systems;
  return systems;
}

// Scratch lists reused by every lookup, so routing a press allocates nothing once they have grown.
std::vector<Canvas*>& CanvasScratch() {
  static std::vector<Canvas*> canvases;
  return canvases;
}

template <class Handler, int Use>
std::vector<Handler*>& HandlerScratch() {
  static std::vector<Handler*> handlers;
  return handlers;
}
// Two lists per handler kind, so a lookup never clears the list Deliver is walking.
constexpr int Lookup = 0;
constexpr int Delivery = 1;

template <class Handler>
bool HasHandler(const GameObject& object) {
  auto& found = HandlerScratch<Handler, Lookup>();
  found.clear();
  object.GetComponents(found);
  return std::any_of(found.begin(), found.end(), [](Handler* h) {
    const auto* component = dynamic_cast<const Component*>(h);
    return component == nullptr || component->IsActiveAndEnabled();
  });
}

// The hit object or its nearest ancestor with an enabled handler of that kind.
template <class Handler>
GameObject* HandlerObject(GameObject* hit) {
  for (Transform* t = hit != nullptr ? &hit->GetTransform() : nullptr; t != nullptr; t = t->Parent()) {
    if (HasHandler<Handler>(t->GetGameObject())) return &t->GetGameObject();
  }
  return nullptr;
}

// Calls every enabled handler of that kind on object, skipping any that an earlier one destroyed.
template <class Handler, class Call>
void Deliver(GameObject* object, const char* what, Call call) {
  if (object == nullptr) return;
  auto& found = HandlerScratch<Handler, Delivery>();
  found.clear();
  object->GetComponents(found);
  // Ids first: a handler may destroy others (their memory stays until the end of the frame).
  static std::vector<ObjectId> ids;
  ids.clear();
  for (Handler* h : found) {
    const auto* component = dynamic_cast<const Component*>(h);
    // An empty id marks a handler that is not a Component; it has no enabled state, so the loop
    // below calls it unchecked.
    ids.push_back(component != nullptr ? component->GetInstanceId() : ObjectId{});
  }
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (ids[i].index != 0) {
      // Looked up again right before the call, because an earlier handler may have destroyed or
      // disabled this one.
      const auto* component = static_cast<const Component*>(Object::Find(ids[i]));
      if (component == nullptr || !component->IsActiveAndEnabled()) continue;
    }
    try {
      call(*found[i]);
    } catch (const std::exception& e) {
      Log::Error(std::string("Exception in a pointer ") + what + " handler: " + e.what());
    } catch (...) {
      Log::Error(std::string("Exception in a pointer ") + what + " handler.");
    }
  }
}

}  // namespace

EventSystem::~EventSystem() {
  // OnDestroy clears the flag, so this erases only when OnDestroy did not run after Awake; the
  // list would otherwise keep a dangling pointer.
  if (_registered) std::erase(Registry(), this);
}

void EventSystem::Awake() {
  Registry().push_back(this);
  _registered = true;
}

void EventSystem::OnDestroy() {
  std::erase(Registry(), this);
  _registered = false;
}

EventSystem* EventSystem::Current() {
  for (EventSystem* system : Registry()) {
    if (system->IsActiveAndEnabled()) return system;
  }
  return nullptr;
}

GameObject* EventSystem::Raycast(Vector2 screenPoint) {
  auto& canvases = CanvasScratch();
  Canvas::CanvasesInDrawOrder(canvases);
  // The canvas drawn last lies on top, so the list is walked from its end.
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    if (GameObject* hit = (*it)->Raycast(screenPoint)) return hit;
  }
  return nullptr;
}

void EventSystem::Update() {
  if (Current() != this) return;
  const bool down = Input::GetMouseButtonDown(0);
  const bool up = Input::GetMouseButtonUp(0);
  if (!down && !up) return;
  Canvas::RefreshAll();
  const Vector3 pointer = Input::MousePosition();
  const Vector2 position{pointer.x, pointer.y};
  // Both in one frame: held now means the release came first.
  if (down && up && Input::GetMouseButton(0)) {
    Release(position);
    Press(position);
  } else {
    // With both in one frame and the button no longer held, the press came first. Releasing first
    // would find _pressed false and lose the click.
    if (down) Press(position);
    if (up) Release(position);
  }
}

void EventSystem::Press(Vector2 position) {
  GameObject* hit = Raycast(position);
  _pressed = true;
  _pressPosition = position;
  // Both are settled before any down handler runs, so changes a handler makes to the hierarchy do
  // not alter who is due the release.
  _upObject = HandlerObject<IPointerUpHandler>(hit);
  _clickObject = HandlerObject<IPointerClickHandler>(hit);
  const PointerEventData data{position, position};
  Deliver<IPointerDownHandler>(HandlerObject<IPointerDownHandler>(hit), "down",
                               [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
}

void EventSystem::Release(Vector2 position) {
  if (!_pressed) return;
  _pressed = false;
  const PointerEventData data{position, _pressPosition};
  Deliver<IPointerUpHandler>(_upObject.Get(), "up", [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
  // Read after the up handlers ran: if one of them destroyed the object, this is null and no click
  // follows.
  GameObject* clicked = _clickObject.Get();
  _upObject = nullptr;
  _clickObject = nullptr;
  // Compares handler objects, not hit elements: pressing a button's picture and releasing on its
  // label still clicks, while releasing on another button does not.
  if (clicked != nullptr && HandlerObject<IPointerClickHandler>(Raycast(position)) == clicked) {
    Deliver<IPointerClickHandler>(clicked, "click", [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
  }
}

}  // namespace engine
