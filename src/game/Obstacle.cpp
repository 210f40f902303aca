#include "game/Obstacle.h"

namespace tethline {

// An obstacle keeps nothing of a level: it has nothing to set up, prepare or reset.
void Obstacle::LevelGenerateInitialization(const LevelObjectInfo*) {}
void Obstacle::Initialize() {}
void Obstacle::PrepareToGame() {}
void Obstacle::Reset() {}

}  // namespace tethline
