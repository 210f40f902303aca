#pragma once
// Names of the game's sound effects; stored as 32-bit integers. There is no member 4. None marks
// an effect that is never entered in the effect table.

#include <cstdint>

namespace tethline {

enum class SoundEffectKey : std::int32_t {
  None = 0,
  SelectPin = 1,
  TargetedPin = 2,
  FixPinPosition = 3,
  ExplosionConfetti = 5,
  LevelFailed = 6,
  ObstacleTouch = 7,
  RopeRopeCutting = 8,
};

}  // namespace tethline
