#include "effects/HapticRumble.h"

namespace tethline {
namespace {

// Taps grow from a tick to a thud; notifications are patterns of pulses: success rises, a warning
// knocks twice, a failure three times, the last one long.
constexpr RumblePulse SelectionPulses[] = {{0.0f, 0.30f, 18, 0}};
constexpr RumblePulse LightPulses[] = {{0.15f, 0.45f, 35, 0}};
constexpr RumblePulse MediumPulses[] = {{0.45f, 0.65f, 60, 0}};
constexpr RumblePulse HeavyPulses[] = {{0.90f, 0.90f, 95, 0}};
constexpr RumblePulse WarningPulses[] = {{0.60f, 0.40f, 90, 90}, {0.60f, 0.40f, 90, 0}};
constexpr RumblePulse SuccessPulses[] = {{0.25f, 0.60f, 50, 70}, {0.45f, 0.90f, 80, 0}};
constexpr RumblePulse FailurePulses[] = {{0.80f, 0.50f, 70, 60}, {0.80f, 0.50f, 70, 60}, {1.00f, 0.60f, 140, 0}};

}  // namespace

std::span<const RumblePulse> HapticRumble::Pulses(engine::HapticPattern pattern) {
  switch (pattern) {
    case engine::HapticPattern::Selection: return SelectionPulses;
    case engine::HapticPattern::Light: return LightPulses;
    case engine::HapticPattern::Medium: return MediumPulses;
    case engine::HapticPattern::Heavy: return HeavyPulses;
    case engine::HapticPattern::Warning: return WarningPulses;
    case engine::HapticPattern::Success: return SuccessPulses;
    case engine::HapticPattern::Failure: return FailurePulses;
  }
  return {};
}

int HapticRumble::Milliseconds(engine::HapticPattern pattern) {
  int total = 0;
  for (const RumblePulse& p : Pulses(pattern)) total += p.milliseconds + p.pauseAfter;
  return total;
}

}  // namespace tethline
