#pragma once
// The scene's haptics object. It holds nothing and does nothing: the parts that switch haptics
// on and off and that play patterns call the haptics service (platform/services/Haptics.h).

#include "platform/scene/Component.h"

namespace tethline {

class HapticManager final : public engine::Component {};

}  // namespace tethline
