#pragma once
// The desktop haptics back end: every pattern writes one log line, and when a game controller is
// present it is also played as rumble, the pulses the game's patterns give (none: the log line
// alone). The haptics service reaches it only while the global switch is on, so nothing is
// written or felt while it is off.
//
//   auto pad = std::make_shared<GamepadHaptics>(patterns);
//   auto previous = Haptics::SetBackend(pad);
//   pad->AttachTo(engine);            // pumps the pulses at the end of every frame; or call Update()
//   ...
//   Haptics::SetBackend(previous);    // before SDL shuts down
//
//   Play(pattern)   the log line; the pattern's first pulse at once, a newer pattern replacing an
//                   older one still playing
//   Update()        starts the pulses that are due (real time)
//   HasPad()        a controller is open

#include <SDL.h>

#include <vector>

#include "platform/services/Haptics.h"

namespace engine {

class Engine;

class GamepadHaptics final : public HapticBackend, public std::enable_shared_from_this<GamepadHaptics> {
 public:
  explicit GamepadHaptics(RumblePatterns patterns);
  ~GamepadHaptics() override;
  GamepadHaptics(const GamepadHaptics&) = delete;
  GamepadHaptics& operator=(const GamepadHaptics&) = delete;

  void Play(HapticPattern pattern) override;
  void Update();
  bool HasPad() const { return _pad != nullptr; }
  void AttachTo(Engine& engine);

 private:
  struct Due {
    Uint64 at;  // SDL ticks, milliseconds
    float low, high;
    int milliseconds;
  };

  bool FindPad();

  RumblePatterns _patterns;
  SDL_GameController* _pad = nullptr;
  std::vector<Due> _due;  // in time order
  bool _subsystem = false;
};

}  // namespace engine
