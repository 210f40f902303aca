#pragma once
// Ease curves of the tweens: progress 0..1 in, eased progress out. Every curve gives exactly 0
// at 0 and exactly 1 at 1; Back and Elastic leave 0..1 on the way, Bounce stays inside.
//
//   Ease                 the curves; OutQuad is the tweens' default
//   Easing::Evaluate     eased progress for a time fraction (clamped to 0..1)
//   Easing::Punch        the punch oscillation, 0 at both ends (see PunchScale in Tweens.h)
//
// Fixed parameters: Back overshoots with s = 1.70158 (about 10 %); Elastic has amplitude 1 and a
// period of 0.3 of the duration. The flash curves are taken with no flashes and no decay, where
// they are plain curves: Flash moves at constant speed, InFlash accelerates as t^2, OutFlash is a
// smooth decaying approach 1 - (1 - t)^2 (its speed falls evenly to zero at the end) and
// InOutFlash accelerates, then decelerates, in quadratic halves.

namespace engine {

enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
  Flash, InFlash, OutFlash, InOutFlash,
};

class Easing {
 public:
  static constexpr Ease Default = Ease::OutQuad;

  static float Evaluate(Ease ease, float t);

  // Offset of a punch at time fraction t (0..1), in units of the punch vector: `vibrato` full
  // swings (at least 1), the first reaching +1 at a quarter swing, then a linear decay to 0 at
  // t = 1. Swings to the far side of the start are scaled by `elasticity` (clamped to 0..1; 0
  // only ever moves between the start and the punch).
  static float Punch(float t, int vibrato, float elasticity);
};

}  // namespace engine
