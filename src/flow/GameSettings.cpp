/*
 * Finds a material by searching one of three colour tables in order, with one shared fallback, so
 * an unlisted colour shows as the table's first material.
 */
#include "flow/GameSettings.h"

#include <stdexcept>

namespace tethline {
namespace {

std::shared_ptr<engine::Material> Lookup(const std::vector<ColorData>& table, ColorType type) {
  for (const ColorData& entry : table) {
    if (entry.colorType == type) return entry.material;
  }
  // Must come before front(), which is undefined on an empty vector; the loop above simply passes
  // over one.
  if (table.empty()) throw std::out_of_range("GameSettings: a colour table is empty.");
  return table.front().material;
}

}  // namespace

std::shared_ptr<engine::Material> GameSettings::GetMaterial(ColorType type) const { return Lookup(ropeColorsData, type); }
std::shared_ptr<engine::Material> GameSettings::GetDarkMaterial(ColorType type) const {
  return Lookup(ropeDarkColorsData, type);
}
std::shared_ptr<engine::Material> GameSettings::GetPinMaterial(ColorType type) const { return Lookup(pinColorsData, type); }

}  // namespace tethline
