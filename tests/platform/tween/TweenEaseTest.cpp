/*
 * Checks the easing curves as plain functions of progress from 0 to 1, with no tween or engine
 * behind them. One test holds the listed eases to exact ends, another compares inner points with
 * formulas worked out here, and the last two look at the shape of a slowing curve and of a punch
 * that swings out and returns. TweenTest takes expected positions from the same Evaluate, so a
 * wrong curve shows here rather than there.
 */
#include "platform/tween/Easing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

constexpr float Pi = 3.14159265358979f;
constexpr float S = 1.70158f;  // the back overshoot

// Every ease from the first to the last enumerator.
constexpr Ease AllEases[] = {
    Ease::Linear,      Ease::InSine,    Ease::OutSine,    Ease::InOutSine,    Ease::InQuad,     Ease::OutQuad,
    Ease::InOutQuad,   Ease::InCubic,   Ease::OutCubic,   Ease::InOutCubic,   Ease::InQuart,    Ease::OutQuart,
    Ease::InOutQuart,  Ease::InQuint,   Ease::OutQuint,   Ease::InOutQuint,   Ease::InExpo,     Ease::OutExpo,
    Ease::InOutExpo,   Ease::InCirc,    Ease::OutCirc,    Ease::InOutCirc,    Ease::InBack,     Ease::OutBack,
    Ease::InOutBack,   Ease::InElastic, Ease::OutElastic, Ease::InOutElastic, Ease::InBounce,   Ease::OutBounce,
    Ease::InOutBounce, Ease::Flash,     Ease::InFlash,    Ease::OutFlash,     Ease::InOutFlash,
};

TEST(TweenEaseTest, EveryCurveStartsAtZeroAndEndsExactlyAtOne) {
  for (Ease ease : AllEases) {
    const int id = static_cast<int>(ease);
    // Exact comparison, since a tween must land on its end value and not beside it.
    EXPECT_EQ(Easing::Evaluate(ease, 0.0f), 0.0f) << "ease " << id;
    EXPECT_EQ(Easing::Evaluate(ease, 1.0f), 1.0f) << "ease " << id;
    EXPECT_EQ(Easing::Evaluate(ease, -0.5f), 0.0f) << "ease " << id;  // clamped
    EXPECT_EQ(Easing::Evaluate(ease, 2.0f), 1.0f) << "ease " << id;
    // Continuous at the ends: just inside them the value is close to 0 and 1.
    EXPECT_NEAR(Easing::Evaluate(ease, 1e-6f), 0.0f, 0.01f) << "ease " << id;
    // The 0.01 leaves room for the exponential curves: with 2^(-10t) still to go, OutExpo is about
    // 0.001 short of 1 here, yet it must be exactly 1 at t = 1.
    EXPECT_NEAR(Easing::Evaluate(ease, 1.0f - 1e-6f), 1.0f, 0.01f) << "ease " << id;
  }
  EXPECT_EQ(Easing::Default, Ease::OutQuad);
}

TEST(TweenEaseTest, CurvesMatchTheirClosedForms) {
  struct Case {
    Ease ease;
    float t, expected;
  };
  // At 0.5 the curve is in its second arc, centred on 1.5 / 2.75 with its low point at 0.75:
  // 7.5625 * 0.04545² + 0.75 = 0.765625.
  const float outBounceHalf = 7.5625f * (0.5f - 1.5f / 2.75f) * (0.5f - 1.5f / 2.75f) + 0.75f;
  // The InOut curves are built from two halves: at 0.25 they give half the In value at 0.5, and at
  // 0.75 they give 0.5 plus half the Out value at 0.5. For InOutQuad that is 0.125 and 0.5 + 0.375
  // = 0.875.
  const Case cases[] = {
      {Ease::Linear, 0.3f, 0.3f},
      {Ease::InSine, 0.5f, 1.0f - std::cos(Pi / 4)},
      {Ease::OutSine, 0.5f, std::sin(Pi / 4)},
      {Ease::OutSine, 0.25f, std::sin(Pi / 8)},
      {Ease::InOutSine, 0.25f, 0.5f * (1.0f - std::cos(Pi / 4))},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::OutQuad, 0.2f, 0.36f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutCubic, 0.25f, 0.0625f},
      {Ease::InQuart, 0.5f, 0.0625f},
      {Ease::OutQuart, 0.5f, 0.9375f},
      {Ease::InOutQuart, 0.75f, 1.0f - 0.5f * 0.0625f},
      {Ease::InQuint, 0.5f, 0.03125f},
      {Ease::OutQuint, 0.5f, 0.96875f},
      {Ease::InOutQuint, 0.25f, 0.5f * 0.03125f},
      {Ease::InExpo, 0.5f, std::pow(2.0f, -5.0f)},
      {Ease::OutExpo, 0.5f, 1.0f - std::pow(2.0f, -5.0f)},
      {Ease::InOutExpo, 0.25f, 0.5f * std::pow(2.0f, -5.0f)},
      {Ease::InCirc, 0.5f, 1.0f - std::sqrt(0.75f)},
      {Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
      {Ease::InOutCirc, 0.25f, 0.5f * (1.0f - std::sqrt(0.75f))},
      {Ease::InBack, 0.5f, 0.25f * ((S + 1) * 0.5f - S)},
      {Ease::OutBack, 0.5f, 0.25f * ((S + 1) * -0.5f + S) + 1.0f},
      {Ease::InOutBack, 0.25f, 0.5f * 0.25f * ((S + 1) * 0.5f - S)},
      {Ease::InElastic, 0.5f, -std::pow(2.0f, -5.0f) * std::sin((-0.5f - 0.075f) * 2 * Pi / 0.3f)},
      {Ease::OutElastic, 0.5f, std::pow(2.0f, -5.0f) * std::sin((0.5f - 0.075f) * 2 * Pi / 0.3f) + 1.0f},
      {Ease::OutBounce, 0.5f, outBounceHalf},
      {Ease::OutBounce, 0.2f, 7.5625f * 0.04f},
      {Ease::InBounce, 0.5f, 1.0f - outBounceHalf},
      {Ease::InOutBounce, 0.75f, 0.5f + 0.5f * outBounceHalf},
      {Ease::Flash, 0.3f, 0.3f},
      {Ease::InFlash, 0.5f, 0.25f},
      {Ease::OutFlash, 0.5f, 0.75f},
      {Ease::OutFlash, 0.9f, 0.99f},
      {Ease::InOutFlash, 0.25f, 0.125f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Easing::Evaluate(c.ease, c.t), c.expected, 1e-5f)
        << "ease " << static_cast<int>(c.ease) << " t " << c.t;
  }
}

TEST(TweenEaseTest, OutFlashApproachesTheEndWithoutOvershootAndSlowsDown) {
  // The first step is measured against 1, which is longer than a step can be, so the check starts
  // to bite at i = 2.
  float previous = 0.0f, previousStep = 1.0f;
  for (int i = 1; i <= 100; ++i) {
    const float v = Easing::Evaluate(Ease::OutFlash, static_cast<float>(i) / 100.0f);
    EXPECT_GE(v, previous);
    EXPECT_LE(v, 1.0f);
    EXPECT_LE(v - previous, previousStep + 1e-6f);  // every step no longer than the one before
    previousStep = v - previous;
    previous = v;
  }
}

TEST(TweenEaseTest, PunchSwingsOutDecaysAndEndsAtRest) {
  struct Case {
    float t;
    int vibrato;
    float elasticity, expected;
  };
  // The first peak lies at 1 / (4 * vibrato), and from there the swing shrinks evenly to 0 at t =
  // 1. With vibrato 2 the peak is at 0.125, so at 0.375 the height is (1 - 0.375) / (1 - 0.125) =
  // 0.625 / 0.875. Elasticity scales just the swings beyond the start.
  const Case cases[] = {
      {0.25f, 1, 1.0f, 1.0f},            // the first swing reaches the whole punch
      {0.5f, 1, 1.0f, 0.0f},             // back through the start
      {0.75f, 1, 1.0f, -0.25f / 0.75f},  // the far side, decayed
      {0.75f, 1, 0.5f, -0.5f * 0.25f / 0.75f},
      {0.75f, 1, 0.0f, 0.0f},   // no elasticity: never past the start
      {0.125f, 2, 1.0f, 1.0f},  // two swings: the first peak comes twice as soon
      {0.375f, 2, 1.0f, -0.625f / 0.875f},
      {0.0f, 3, 1.0f, 0.0f},
      {1.0f, 3, 1.0f, 0.0f},
      {0.25f, 0, 1.0f, 1.0f},  // a vibrato below 1 counts as 1
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Easing::Punch(c.t, c.vibrato, c.elasticity), c.expected, 1e-5f)
        << "t " << c.t << " vibrato " << c.vibrato << " elasticity " << c.elasticity;
  }
}

}  // namespace
}  // namespace engine
