#pragma once
// Haptic feedback: a global on/off switch (on at start) and seven patterns. While the switch is
// off no pattern reaches the back end. The desktop back end (gamepad rumble) comes with the front
// end; tests install a recording back end.

#include <memory>
#include <vector>

namespace engine {

enum class HapticPattern { Selection, Light, Medium, Heavy, Warning, Success, Failure };

const char* HapticPatternName(HapticPattern pattern);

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
