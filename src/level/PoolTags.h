#pragma once
// The kinds of pooled objects. Level files store these numbers; the member names also name the
// per-kind parent objects of the pool and the templates a level record may name.

#include <optional>
#include <string_view>

namespace tethline {

enum class PoolTags : int {
  None = 0,
  TethlinePoint = 1,
  TargetHole = 2,
  Pole = 3,
  Obstacle = 4,
  SourceHole = 5,
  HoleCircleImage = 6,
  FreeTethline = 7,
  Level = 8,
  HoleCountText = 9,
};

std::string_view PoolTagName(PoolTags tag);  // "SourceHole"; "" for a value that names no member
// The member named `name`, letter case ignored ("pole" is Pole); nullopt for any other text.
std::optional<PoolTags> PoolTagFromName(std::string_view name);

}  // namespace tethline
