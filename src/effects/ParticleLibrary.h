#pragma once
// The data asset of the game's particle effects: templates of objects carrying a particle system.

#include "platform/scene/Scene.h"

namespace tethline {

struct ParticleLibrary {
  engine::Template levelCompletedPS;  // the win confetti; copied once, onto the main camera
};

}  // namespace tethline
