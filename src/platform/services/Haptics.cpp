/*
 * Forwards patterns to one process-wide back end, provided the switch is on and a back end is set.
 * Other patterns are dropped, not queued for later.
 */
#include "platform/services/Haptics.h"

#include <utility>

namespace engine {
namespace {

struct State {
  bool on = true;
  std::shared_ptr<HapticBackend> backend;
};

// Built at the first call, so other static initialisers can already use it.
State& TheState() {
  static State state;
  return state;
}

}  // namespace

const char* HapticPatternName(HapticPattern pattern) {
  switch (pattern) {
    case HapticPattern::Selection: return "selection";
    case HapticPattern::Light: return "light";
    case HapticPattern::Medium: return "medium";
    case HapticPattern::Heavy: return "heavy";
    case HapticPattern::Warning: return "warning";
    case HapticPattern::Success: return "success";
    case HapticPattern::Failure: return "failure";
  }
  return "unknown";
}

bool Haptics::IsOn() { return TheState().on; }
void Haptics::SetOn(bool on) { TheState().on = on; }

void Haptics::Play(HapticPattern pattern) {
  State& s = TheState();
  if (s.on && s.backend) s.backend->Play(pattern);
}

std::shared_ptr<HapticBackend> Haptics::SetBackend(std::shared_ptr<HapticBackend> backend) {
  // The swap leaves the former back end in the parameter, handing its ownership to the caller.
  std::swap(TheState().backend, backend);
  return backend;
}

// The installed back end stays in place.
void Haptics::Reset() { TheState().on = true; }

}  // namespace engine
