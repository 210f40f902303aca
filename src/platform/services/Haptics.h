#pragma once
// Haptic feedback: a global on/off switch (on at start) and seven patterns. While the switch is
// off no pattern reaches the back end. The desktop back end (gamepad rumble) comes with the front
// end, which plays each pattern as the game's RumblePatterns say; tests install a recording back
// end.

#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace engine {

enum class HapticPattern { Selection, Light, Medium, Heavy, Warning, Success, Failure };

const char* HapticPatternName(HapticPattern pattern);

// One pulse of a game controller's two motors.
struct RumblePulse {
  float lowMotor = 0.0f;   // 0..1, the heavy, low-frequency motor
  float highMotor = 0.0f;  // 0..1, the light, high-frequency motor
  int milliseconds = 0;    // length of the pulse
  int pauseAfter = 0;      // milliseconds of stillness before the next pulse
};
// How each pattern feels on a game controller: its pulses in order.
using RumblePatterns = std::function<std::span<const RumblePulse>(HapticPattern pattern)>;

class HapticBackend {
 public:
  virtual ~HapticBackend() = default;
  virtual void Play(HapticPattern pattern) = 0;
};

class RecordingHaptics final : public HapticBackend {
 public:
  void Play(HapticPattern pattern) override { played.push_back(pattern); }
  std::vector<HapticPattern> played;
};

class Haptics {
 public:
  static bool IsOn();
  static void SetOn(bool on);
  static void Play(HapticPattern pattern);  // nothing while off or without a back end
  // The back end that plays from now on (nullptr: none). Returns the previous one.
  static std::shared_ptr<HapticBackend> SetBackend(std::shared_ptr<HapticBackend> backend);
  static void Reset();  // switch on again (a new engine starts so)
};

}  // namespace engine
