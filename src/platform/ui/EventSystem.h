#pragma once
// Routes the primary pointer to the interface. The scene holds one EventSystem component (on any
// object); once per frame, in its Update, it reads the pointer from Input and delivers this
// frame's press and release. With several, only the first made that is active and enabled routes.
//
// A press goes to the top-most element under the pointer that can catch it: an enabled Graphic
// with raycastTarget on, on an active object, inside canvas groups that all block raycasts, on an
// active screen-space canvas. Top-most: the canvas with the higher sorting order first, then the
// element drawn later (later in sibling order, or below a later sibling). Whatever that element
// is, it takes the press: nothing behind it sees it, so a button that is not interactable
// swallows the press without a click.
// Handlers are found on the hit object or, failing that, on its nearest ancestor with a handler
// of that kind (enabled components only); every such handler on that object is called:
//   press    OnPointerDown on the down handlers
//   release  OnPointerUp on the up handlers found at the press (wherever the pointer is now),
//            then OnPointerClick when the click handler found under the pointer now is the one
//            found at the press
// A press and a release in one frame are delivered in the order they happened. Handlers run in
// the frame loop; an exception from one is logged and the routing goes on.
//
//   Current()                  the routing event system, or nullptr
//   Raycast(point)             the top-most object catching a press at point, or nullptr
//   IsPointerOverUi(point)     whether any element would catch a press there
//   PressedObject()            the object whose click handler the current press would click

#include <vector>

#include "platform/core/Object.h"
#include "platform/math/Vector2.h"
#include "platform/scene/Component.h"
#include "platform/ui/PointerEvents.h"

namespace engine {

class Canvas;
class GameObject;

class EventSystem final : public Component {
 public:
  ~EventSystem() override;

  static EventSystem* Current();
  static GameObject* Raycast(Vector2 screenPoint);
  static bool IsPointerOverUi(Vector2 screenPoint) { return Raycast(screenPoint) != nullptr; }

  GameObject* PressedObject() const { return _clickObject.Get(); }

 protected:
  void Awake() override;
  void OnDestroy() override;
  void Update() override;

 private:
  void Press(Vector2 position);
  void Release(Vector2 position);

  Ref<GameObject> _upObject;
  Ref<GameObject> _clickObject;
  Vector2 _pressPosition;
  bool _pressed = false;
  bool _registered = false;
};

}  // namespace engine
