/*
 * Passes a pooled level's reset on to its controller, if set.
 */
#include "level/Level.h"

#include "game/GameController.h"

namespace tethline {

void Level::Reset() {
  if (controller) controller->OnLevelCleared();
}

}  // namespace tethline
