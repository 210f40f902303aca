#pragma once
// How each haptic pattern feels on a game controller: one to three pulses of its two motors, so
// that the seven patterns can be told apart by count, length and strength. The program hands
// Pulses to the desktop front end, whose haptics back end plays them.
//
//   HapticRumble::Pulses(pattern)        the pulses in order
//   HapticRumble::Milliseconds(pattern)  from the first pulse's start to the last one's end

#include <span>

#include "platform/services/Haptics.h"

namespace tethline {

using engine::RumblePulse;

class HapticRumble {
 public:
  static std::span<const RumblePulse> Pulses(engine::HapticPattern pattern);
  static int Milliseconds(engine::HapticPattern pattern);
};

}  // namespace tethline
