/*
 * Turns a time fraction into eased progress or a punch offset by plain arithmetic, with no state.
 * Evaluate settles both ends first and then picks a formula, so the formulas see only values
 * strictly between 0 and 1. Many curves derive from one in form: the out form is its point mirror,
 * and InOut joins the two at half scale.
 */
#include "platform/tween/Easing.h"

#include <cmath>

#include "platform/math/Mathf.h"

namespace engine {
namespace {

constexpr float Pi = Mathf::PI;
constexpr float BackOvershoot = 1.70158f;
constexpr float ElasticPeriod = 0.3f;

float OutBounce(float t) {
  constexpr float n = 7.5625f;
  constexpr float d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// Reaches 1 at t = 1 but is about -0.0005 at t = 0, so the start has to be pinned by the caller.
float InElastic(float t) {
  constexpr float s = ElasticPeriod / 4.0f;  // amplitude 1: the swing starts at the curve's phase zero
  const float u = t - 1.0f;
  return -std::pow(2.0f, 10.0f * u) * std::sin((u - s) * (2.0f * Pi) / ElasticPeriod);
}

float OutElastic(float t) {
  constexpr float s = ElasticPeriod / 4.0f;
  return std::pow(2.0f, -10.0f * t) * std::sin((t - s) * (2.0f * Pi) / ElasticPeriod) + 1.0f;
}

// The in-out form of an in curve: the in curve on the first half, its mirror on the second.
template <class In>
float InOut(float t, In in) {
  // With x * x, t = 0.75 gives in(0.5) = 0.25 and so 1 - 0.125 = 0.875.
  return t < 0.5f ? 0.5f * in(2.0f * t) : 1.0f - 0.5f * in(2.0f - 2.0f * t);
}

float Power(float t, int n) {
  float r = t;
  for (int i = 1; i < n; ++i) r *= t;
  return r;
}

}  // namespace

float Easing::Evaluate(Ease ease, float t) {
  // Both ends are fixed here because some formulas miss them: InExpo would give 2^-10, about
  // 0.001, at 0. The range also keeps the square roots of the Circ curves real.
  if (!(t > 0.0f)) return 0.0f;  // NaN counts as the start
  if (t >= 1.0f) return 1.0f;
  switch (ease) {
    case Ease::Linear:
    case Ease::Flash: return t;
    case Ease::InSine: return 1.0f - std::cos(t * Pi * 0.5f);
    case Ease::OutSine: return std::sin(t * Pi * 0.5f);
    case Ease::InOutSine: return 0.5f * (1.0f - std::cos(Pi * t));
    case Ease::InQuad:
    case Ease::InFlash: return t * t;
    case Ease::OutQuad:
    case Ease::OutFlash: return 1.0f - (1.0f - t) * (1.0f - t);
    case Ease::InOutQuad:
    case Ease::InOutFlash: return InOut(t, [](float x) { return x * x; });
    case Ease::InCubic: return Power(t, 3);
    case Ease::OutCubic: return 1.0f - Power(1.0f - t, 3);
    case Ease::InOutCubic: return InOut(t, [](float x) { return Power(x, 3); });
    case Ease::InQuart: return Power(t, 4);
    case Ease::OutQuart: return 1.0f - Power(1.0f - t, 4);
    case Ease::InOutQuart: return InOut(t, [](float x) { return Power(x, 4); });
    case Ease::InQuint: return Power(t, 5);
    case Ease::OutQuint: return 1.0f - Power(1.0f - t, 5);
    case Ease::InOutQuint: return InOut(t, [](float x) { return Power(x, 5); });
    case Ease::InExpo: return std::pow(2.0f, 10.0f * (t - 1.0f));
    case Ease::OutExpo: return 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo: return InOut(t, [](float x) { return x > 0.0f ? std::pow(2.0f, 10.0f * (x - 1.0f)) : 0.0f; });
    case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc: return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
    case Ease::InOutCirc: return InOut(t, [](float x) { return 1.0f - std::sqrt(1.0f - x * x); });
    // Below zero until t passes 1.70158 / 2.70158, about 0.63; t = 0.5 gives about -0.088.
    case Ease::InBack: return t * t * ((BackOvershoot + 1.0f) * t - BackOvershoot);
    case Ease::OutBack: {
      const float u = t - 1.0f;
      return u * u * ((BackOvershoot + 1.0f) * u + BackOvershoot) + 1.0f;
    }
    case Ease::InOutBack: return InOut(t, [](float x) { return x * x * ((BackOvershoot + 1.0f) * x - BackOvershoot); });
    case Ease::InElastic: return InElastic(t);
    case Ease::OutElastic: return OutElastic(t);
    case Ease::InOutElastic: return InOut(t, [](float x) { return x > 0.0f ? InElastic(x) : 0.0f; });
    case Ease::InBounce: return 1.0f - OutBounce(1.0f - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce: return InOut(t, [](float x) { return 1.0f - OutBounce(1.0f - x); });
  }
  return t;
}

float Easing::Punch(float t, int vibrato, float elasticity) {
  if (!(t > 0.0f) || t >= 1.0f) return 0.0f;
  const float swings = static_cast<float>(vibrato < 1 ? 1 : vibrato);
  // The envelope stays at 1 up to this time so that the first swing reaches its full height before
  // the decay begins.
  const float firstPeak = 0.25f / swings;
  const float envelope = t <= firstPeak ? 1.0f : (1.0f - t) / (1.0f - firstPeak);
  float wave = std::sin(2.0f * Pi * swings * t);
  // With vibrato 1 and elasticity 0.5, t = 0.75 has wave -1, softened to -0.5, and envelope 0.25 /
  // 0.75, giving about -0.17.
  if (wave < 0.0f) wave *= Mathf::Clamp01(elasticity);
  return wave * envelope;
}

}  // namespace engine
