#pragma once
// The data asset that lists the game's sound effects. Entries must not be empty; an empty one
// stops the audio manager's start-up where it is met.

#include <memory>
#include <vector>

#include "effects/SoundEffect.h"

namespace tethline {

struct SoundEffectLibrary {
  std::vector<std::shared_ptr<const SoundEffect>> soundEffects;
};

}  // namespace tethline
