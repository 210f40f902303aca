/*
 * Passes a new rest length to its rope, looking on its own object when none is set and remembering
 * what it finds.
 */
#include "platform/rope/RopeCursor.h"

#include "platform/core/Log.h"
#include "platform/rope/RopeActor.h"
#include "platform/scene/GameObject.h"

namespace engine {

void RopeCursor::ChangeLength(float restLength) {
  if (!rope) rope = GetGameObject().GetComponent<RopeActor>();
  if (!rope) {
    Log::Warning("RopeCursor on '" + Name() + "' has no rope to change.");
    return;
  }
  rope->ChangeLength(restLength);
}

}  // namespace engine
