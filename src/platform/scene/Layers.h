#pragma once
// Engine layers by name. A layer is a number 0..31; ray casts take a mask of layers.
// Built in: 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI"; the game's own
// layers are 8 "TethlinePoint", 9 "TargetHole" and 10 "SpecialUI". More can be defined at start-up.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class Layers {
 public:
  static constexpr int Count = 32;

  static int NameToLayer(std::string_view name);  // -1 for a name no layer has
  static std::string LayerToName(int layer);      // "" for a layer without a name
  static std::uint32_t GetMask(std::initializer_list<std::string_view> names);  // unknown names add nothing
  // Gives a layer a name (false when the layer is out of range or the name is taken by another).
  static bool Define(int layer, std::string name);
};

}  // namespace engine
