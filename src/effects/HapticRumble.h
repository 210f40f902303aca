#pragma once
// How each haptic pattern feels on a game controller: one to three pulses of its two motors, so
// that the seven patterns can be told apart by count, length and strength. The desktop haptics
// back end plays these (app/GamepadHaptics).
//
//   HapticRumble::Pulses(pattern)        the pulses in order
//   HapticRumble::Milliseconds(pattern)  from the first pulse's start to the last one's end

#include <span>

#include "platform/services/Haptics.h"

namespace tethline {

struct RumblePulse {
  float lowMotor = 0.0f;   // 0..1, the heavy, low-frequency motor
  float highMotor = 0.0f;  // 0..1, the light, high-frequency motor
  int milliseconds = 0;    // length of the pulse
  int pauseAfter = 0;      // milliseconds of stillness before the next pulse
};

class HapticRumble {
 public:
  static std::span<const RumblePulse> Pulses(engine::HapticPattern pattern);
  static int Milliseconds(engine::HapticPattern pattern);
};

}  // namespace tethline
