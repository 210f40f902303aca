#pragma once
// Pointer events of the canvas (routed by EventSystem). A component that implements one of these
// interfaces receives that event when a press lands on its object's element, or on an element
// below its object when nothing nearer handles the event.
//
//   PointerEventData     where the pointer is now and where the press began, in screen pixels
//   IPointerDownHandler  OnPointerDown: the press went down on the element
//   IPointerUpHandler    OnPointerUp: the press that went down on the element ended, anywhere
//   IPointerClickHandler OnPointerClick: down and up on the same element

#include "platform/math/Vector2.h"

namespace engine {

struct PointerEventData {
  Vector2 position;       // screen pixels, y up
  Vector2 pressPosition;  // where the press went down
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& data) = 0;
};

class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& data) = 0;
};

class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& data) = 0;
};

}  // namespace engine
