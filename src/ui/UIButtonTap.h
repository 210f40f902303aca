#pragma once
// Press feedback for a button: a short shrink and spring back of its object on every press. Put
// it on the button's own object. A button whose own switch is off gets none; enclosing canvas
// groups are not asked, so a button in a panel still fading in gets the feedback.
//
//   scaleRate       how far a press shrinks the object (a fraction of its scale)
//   OnPointerDown   the press: a punch of (-scaleRate, -scaleRate, -scaleRate) over 0.1 s

#include "platform/scene/Component.h"
#include "platform/ui/PointerEvents.h"

namespace tethline {

class UIButtonTap final : public engine::Component, public engine::IPointerDownHandler {
 public:
  static constexpr float PunchSeconds = 0.1f;

  float scaleRate = 0.05f;

  void OnPointerDown(const engine::PointerEventData& data) override;
};

}  // namespace tethline
