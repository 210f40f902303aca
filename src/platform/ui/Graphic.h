#pragma once
// Base of the drawn interface elements (Image, Text): a colour and whether the element catches
// presses. It sits on an object with a RectTransform under a Canvas; its rect is that of the
// RectTransform.
//
//   color            tint, alpha included
//   raycastTarget    the element catches presses (where its canvas groups let it); a transparent
//                    element still does, so an invisible image can serve as a touch area
//   EffectiveColor() color with its alpha times the alpha of the enclosing canvas groups, the
//                    colour a renderer draws

#include "platform/math/Color.h"
#include "platform/scene/Component.h"

namespace engine {

class Graphic : public Component {
 public:
  Color color = Color::white;
  bool raycastTarget = true;

  Color EffectiveColor() const;

 protected:
  Graphic() = default;
  // Tell the canvas's kept lookups that a graphic came or went; overrides call them.
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace engine
