#pragma once
// A hole's colour disc: one radially filled slice per colour, turned around the hole, taken
// from the pool and given back on Reset. Used by target holes (and the template of source holes).

#include <vector>

#include "level/ColorType.h"
#include "platform/core/Object.h"
#include "platform/scene/Component.h"

namespace engine {
class Image;
}

namespace tethline {

class HoleCanvas final : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Image>> holeCircleImages;  // the slices shown now

  void SetCircleColors(const std::vector<ColorType>& colors);
  void SetTargetEffect(bool state);  // dark slices while on
  void Reset();                      // every slice back to the pool

  const std::vector<ColorType>& Colors() const { return _colorsType; }

 private:
  std::vector<ColorType> _colorsType;
};

}  // namespace tethline
