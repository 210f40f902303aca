/*
 * Sets the engine's target frame rate once, when the component starts.
 */
#include "utils/FPSFix.h"

#include "platform/loop/Time.h"

namespace tethline {

void FPSFix::Start() { engine::Time::SetTargetFrameRate(FrameRate); }

}  // namespace tethline
