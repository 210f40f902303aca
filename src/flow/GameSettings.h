#pragma once
// The game's tunable values in one data asset: the level catalogue, the colour-to-material tables
// of ropes, dark ropes and pins, the money per won level, the pole colours and the pin-snap motion.
// Filled once where the scene is built; the defaults below are those of a new asset.

#include <memory>
#include <vector>

#include "level/ColorType.h"
#include "platform/math/Color.h"
#include "platform/tween/Easing.h"

namespace engine {
class Material;
}

namespace tethline {

class Levels;

struct ColorData {
  ColorType colorType = ColorType::None;
  std::shared_ptr<engine::Material> material;
};

class GameSettings {
 public:
  std::shared_ptr<Levels> levels;
  std::vector<ColorData> ropeColorsData;
  std::vector<ColorData> ropeDarkColorsData;
  std::vector<ColorData> pinColorsData;
  int defaultLevelEarnMoneyCount = 30;  // money for each won level
  engine::Color cutLineColor{0, 0, 0, 1};  // read by nothing
  std::shared_ptr<engine::Material> lineMaterial;  // read by nothing
  float lineStartWidth = 0.05f;                    // world units; read by nothing
  float lineEndWith = 0.2f;                        // world units; read by nothing
  engine::Color defaultPoleColor{};
  engine::Color defaultPoleTorusColor{};
  engine::Color collidedPoleColor{};
  engine::Color collidedPoleTorusColor{};
  engine::Ease pinSnapEase = engine::Ease::OutSine;
  float pinSnapTime = 0.2f;  // seconds of each snap of a pin: lifted when picked, set into a hole

  // The first entry of the colour's table; entry 0 when the colour is not listed. An empty table
  // has no entry to fall back on: std::out_of_range.
  std::shared_ptr<engine::Material> GetMaterial(ColorType type) const;
  std::shared_ptr<engine::Material> GetDarkMaterial(ColorType type) const;
  std::shared_ptr<engine::Material> GetPinMaterial(ColorType type) const;
};

}  // namespace tethline
