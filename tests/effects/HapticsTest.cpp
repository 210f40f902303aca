// Haptic patterns reach the back end only while the switch is on, and each pattern has a rumble
// of its own on a game controller.
#include "effects/HapticRumble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "platform/core/Log.h"
#include "platform/services/Haptics.h"
#include "save/DataManager.h"
#include "support/HubScene.h"

namespace tethline {
namespace {

using engine::HapticPattern;

constexpr HapticPattern All[] = {HapticPattern::Selection, HapticPattern::Light,   HapticPattern::Medium,
                                 HapticPattern::Heavy,     HapticPattern::Warning, HapticPattern::Success,
                                 HapticPattern::Failure};

TEST(HapticsTest, PatternsReachTheBackEndOnlyWhileTheSettingsSwitchIsOn) {
  engine::LogCapture quiet;
  testing::HubScene s;
  s.Start();
  const std::vector<HapticPattern> every(std::begin(All), std::end(All));
  for (const bool on : {true, false, true}) {
    SCOPED_TRACE(on);
    s.dataManager->SetHaptic(on);
    s.haptics->played.clear();
    for (HapticPattern p : All) engine::Haptics::Play(p);
    EXPECT_EQ(s.haptics->played, on ? every : std::vector<HapticPattern>{});
  }
}

TEST(HapticsTest, TheSevenRumblesCanBeToldApart) {
  // A pattern is felt as its pulse count, its length and its strength.
  std::set<std::tuple<std::size_t, int, float>> felt;
  for (HapticPattern p : All) {
    const auto pulses = HapticRumble::Pulses(p);
    ASSERT_FALSE(pulses.empty()) << engine::HapticPatternName(p);
    float strongest = 0.0f;
    for (const RumblePulse& pulse : pulses) {
      EXPECT_GE(pulse.lowMotor, 0.0f);
      EXPECT_LE(pulse.lowMotor, 1.0f);
      EXPECT_GE(pulse.highMotor, 0.0f);
      EXPECT_LE(pulse.highMotor, 1.0f);
      EXPECT_GT(pulse.lowMotor + pulse.highMotor, 0.0f);
      EXPECT_GE(pulse.milliseconds, 15);  // shorter is not felt
      strongest = std::max({strongest, pulse.lowMotor, pulse.highMotor});
    }
    EXPECT_EQ(pulses.back().pauseAfter, 0);
    EXPECT_LE(HapticRumble::Milliseconds(p), 400) << engine::HapticPatternName(p);  // feedback, not a buzz
    felt.insert({pulses.size(), HapticRumble::Milliseconds(p), strongest});
  }
  EXPECT_EQ(felt.size(), std::size(All));
  // The taps grow from selection to heavy.
  EXPECT_LT(HapticRumble::Milliseconds(HapticPattern::Selection), HapticRumble::Milliseconds(HapticPattern::Light));
  EXPECT_LT(HapticRumble::Milliseconds(HapticPattern::Light), HapticRumble::Milliseconds(HapticPattern::Medium));
  EXPECT_LT(HapticRumble::Milliseconds(HapticPattern::Medium), HapticRumble::Milliseconds(HapticPattern::Heavy));
}

}  // namespace
}  // namespace tethline
