/*
 * Turns a haptic pattern into timed rumble on one game controller. Play resolves the pattern into
 * pulses with absolute start times in _due, and Update, run by the AttachTo hook or by hand,
 * starts what has come due. Both use _pad, which FindPad opens and replaces.
 */
#include "app/GamepadHaptics.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "platform/core/Log.h"
#include "platform/loop/Engine.h"

namespace engine {
namespace {

// Clamping first keeps the 16-bit cast in range: 0.5 gives 32768, and 1.7 gives 65535 like 1.0.
Uint16 Motor(float strength) { return static_cast<Uint16>(std::lround(std::clamp(strength, 0.0f, 1.0f) * 65535.0f)); }

}  // namespace

GamepadHaptics::GamepadHaptics(RumblePatterns patterns) : _patterns(std::move(patterns)) {
  _subsystem = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (_subsystem) FindPad();
}

GamepadHaptics::~GamepadHaptics() {
  if (_pad != nullptr) SDL_GameControllerClose(_pad);
  if (_subsystem) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool GamepadHaptics::FindPad() {
  if (_pad != nullptr && SDL_GameControllerGetAttached(_pad) == SDL_TRUE) return true;
  // The handle of an unplugged controller is closed before another is opened, so at most one is
  // held.
  if (_pad != nullptr) {
    SDL_GameControllerClose(_pad);
    _pad = nullptr;
  }
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_IsGameController(i) == SDL_TRUE && (_pad = SDL_GameControllerOpen(i)) != nullptr) return true;
  }
  return false;
}

void GamepadHaptics::Play(HapticPattern pattern) {
  const bool pad = _subsystem && FindPad();
  Log::Info(std::string("Haptic ") + HapticPatternName(pattern) + (pad ? " (rumble)" : ""));
  _due.clear();
  if (!pad || !_patterns) return;
  Uint64 at = SDL_GetTicks64();
  for (const RumblePulse& p : _patterns(pattern)) {
    _due.push_back({at, p.lowMotor, p.highMotor, p.milliseconds});
    // A 40 ms pulse with a 60 ms pause puts the next one 100 ms later.
    at += static_cast<Uint64>(p.milliseconds + p.pauseAfter);
  }
  Update();
}

void GamepadHaptics::Update() {
  if (_due.empty() || _pad == nullptr) return;
  const Uint64 now = SDL_GetTicks64();
  auto next = _due.begin();
  while (next != _due.end() && next->at <= now) ++next;
  if (next == _due.begin()) return;
  const Due& pulse = *(next - 1);  // of the pulses that are due, the latest
  SDL_GameControllerRumble(_pad, Motor(pulse.low), Motor(pulse.high), static_cast<Uint32>(pulse.milliseconds));
  // Pulses overtaken during a slow frame are dropped with the one played, not played late.
  _due.erase(_due.begin(), next);
}

void GamepadHaptics::AttachTo(Engine& engine) {
  // Weak, so the hook never keeps the object alive and does nothing once it is gone.
  std::weak_ptr<GamepadHaptics> self = weak_from_this();
  engine.AddHook(Engine::Phase::EndOfFrame, [self] {
    if (auto haptics = self.lock()) haptics->Update();
  });
}

}  // namespace engine
