/*
 * Maps pool kinds to their names and back through one table, searched from the top in both
 * directions.
 */
#include "level/PoolTags.h"

#include <array>
#include <cctype>
#include <utility>

namespace tethline {
namespace {

// A new enum member needs a row here and a larger array size, or neither lookup finds it.
constexpr std::array<std::pair<PoolTags, std::string_view>, 10> Names{{
    {PoolTags::None, "None"},
    {PoolTags::TethlinePoint, "TethlinePoint"},
    {PoolTags::TargetHole, "TargetHole"},
    {PoolTags::Pole, "Pole"},
    {PoolTags::Obstacle, "Obstacle"},
    {PoolTags::SourceHole, "SourceHole"},
    {PoolTags::HoleCircleImage, "HoleCircleImage"},
    {PoolTags::FreeTethline, "FreeTethline"},
    {PoolTags::Level, "Level"},
    {PoolTags::HoleCountText, "HoleCountText"},
}};

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  // Equal lengths also keep b[i] in range below.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The casts are needed because tolower is undefined for negative values other than EOF, and a
    // plain char may be negative.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace

std::string_view PoolTagName(PoolTags tag) {
  for (const auto& [value, name] : Names) {
    if (value == tag) return name;
  }
  return {};
}

// "none" gives PoolTags::None, a found member, which is not the same as nullopt.
std::optional<PoolTags> PoolTagFromName(std::string_view name) {
  for (const auto& [value, member] : Names) {
    if (EqualIgnoringCase(member, name)) return value;
  }
  return std::nullopt;
}

}  // namespace tethline
