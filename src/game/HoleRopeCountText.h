#pragma once
// The on-screen number of ropes a target hole can still take: a pooled label placed at the
// hole's screen point when the level is built.

#include "level/ColorType.h"
#include "platform/core/Object.h"
#include "platform/scene/Component.h"

namespace engine {
class Text;
}

namespace tethline {

class HoleRopeCountText final : public engine::Component {
 public:
  engine::Ref<engine::Text> countText;

  void SetCount(int count);
  void SetColor(ColorType color);
  void FixColor();  // white
};

}  // namespace tethline
