/*
 * Maps layer names to numbers and back through one table of 32 strings, in which an empty string
 * marks a layer without a name.
 */
#include "platform/scene/Layers.h"

#include <array>

namespace engine {
namespace {

std::array<std::string, Layers::Count>& Names() {
  static std::array<std::string, Layers::Count> names = [] {
    std::array<std::string, Layers::Count> n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    n[8] = "TethlinePoint";
    n[9] = "TargetHole";
    n[10] = "SpecialUI";
    return n;
  }();
  return names;
}

}  // namespace

int Layers::NameToLayer(std::string_view name) {
  // Without this test an empty name would match the first unnamed layer, 3 in the built-in table.
  if (name.empty()) return -1;
  const auto& names = Names();
  for (int i = 0; i < Count; ++i) {
    if (names[i] == name) return i;
  }
  return -1;
}

std::string Layers::LayerToName(int layer) {
  if (layer < 0 || layer >= Count) return {};
  return Names()[layer];
}

std::uint32_t Layers::GetMask(std::initializer_list<std::string_view> names) {
  std::uint32_t mask = 0;
  for (std::string_view name : names) {
    const int layer = NameToLayer(name);
    // "Default" and "UI" give 1 | 32 = 33. The unsigned 1 lets layer 31 use the top bit.
    if (layer >= 0) mask |= 1u << layer;
  }
  return mask;
}

bool Layers::Define(int layer, std::string name) {
  if (layer < 0 || layer >= Count || name.empty()) return false;
  const int existing = NameToLayer(name);
  // Giving a layer the name it already has succeeds.
  if (existing >= 0 && existing != layer) return false;
  Names()[layer] = std::move(name);
  return true;
}

}  // namespace engine
