#pragma once
// A pressable control: raises onClick when a press goes down and comes up on it (EventSystem)
// while it is interactable. Put it on an element with a Graphic that catches presses, or above
// one. It handles down and up itself, so those do not reach handlers on its ancestors; other
// handlers on its own object (a press feedback) get them too. A button that is not interactable
// still takes the press it is hit by: the press ends there.
//
//   interactable       its own switch
//   onClick            raised on a click
//   IsInteractable()   its switch, enabled on an active object, and every enclosing canvas group
//                      interactable
//   IsPressed()        a press went down on it and has not come up (for a pressed look)

#include "platform/events/Event.h"
#include "platform/scene/Component.h"
#include "platform/ui/PointerEvents.h"

namespace engine {

class Button final : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler {
 public:
  bool interactable = true;
  Event<> onClick;

  bool IsInteractable() const;
  bool IsPressed() const { return _pressed; }

  void OnPointerDown(const PointerEventData& data) override;
  void OnPointerUp(const PointerEventData& data) override;
  void OnPointerClick(const PointerEventData& data) override;

 private:
  bool _pressed = false;
};

}  // namespace engine
