// The sound clips the game ships (made by tools/soundgen): every effect has one, and each is
// short, levelled and free of clicks at its ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "effects/AudioManager.h"
#include "effects/SoundEffect.h"
#include "effects/SoundEffectLibrary.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Log.h"
#include "scenes/GameEffects.h"

namespace tethline {
namespace {

TEST(ShippedSoundsTest, EveryEffectHasAShortCleanClip) {
  engine::LogCapture capture;
  const auto library = MakeSoundEffectLibrary();
  EXPECT_TRUE(capture.Entries().empty()) << capture.Entries().front().text;
  std::set<SoundEffectKey> keys;
  for (const auto& effect : library->soundEffects) {
    ASSERT_NE(effect, nullptr);
    SCOPED_TRACE(SoundClipFile(effect->soundEffectKey));
    EXPECT_TRUE(keys.insert(effect->soundEffectKey).second);
    EXPECT_GT(effect->volume, 0.0f);
    EXPECT_LE(effect->volume, 1.0f);
    EXPECT_FALSE(effect->loop);
    ASSERT_NE(effect->clip, nullptr);
    const engine::AudioClip& clip = *effect->clip;
    EXPECT_EQ(clip.Channels(), 1);
    EXPECT_EQ(clip.SampleRate(), 44100);
    EXPECT_GE(clip.Length(), 0.05);
    EXPECT_LE(clip.Length(), 1.5);
    float peak = 0.0f;
    double sum = 0.0;
    for (float s : clip.Samples()) {
      peak = std::max(peak, std::abs(s));
      sum += s;
    }
    EXPECT_GE(peak, 0.3f);  // heard
    EXPECT_LE(peak, 0.75f);  // room for three at once
    EXPECT_LT(std::abs(sum / static_cast<double>(clip.Frames())), 0.01);  // no offset
    const int edge = clip.SampleRate() / 1000;  // the first and last millisecond rise from and fall to silence
    for (int i = 0; i < edge; ++i) {
      EXPECT_LE(std::abs(clip.Sample(i, 0)), 0.1f * peak) << i;
      EXPECT_LE(std::abs(clip.Sample(clip.Frames() - 1 - i, 0)), 0.1f * peak) << i;
    }
  }
  EXPECT_EQ(keys, (std::set<SoundEffectKey>{SoundEffectKey::SelectPin, SoundEffectKey::TargetedPin,
                                            SoundEffectKey::FixPinPosition, SoundEffectKey::ExplosionConfetti,
                                            SoundEffectKey::LevelFailed, SoundEffectKey::ObstacleTouch,
                                            SoundEffectKey::RopeRopeCutting}));
}

TEST(ShippedSoundsTest, TheGameMixerHasTheFxGroupAndTheExposedMasterVolume) {
  const auto mixer = MakeGameMixer();
  const auto fx = mixer->FindMatchingGroups(AudioManager::MixerGroupPath);
  ASSERT_FALSE(fx.empty());
  EXPECT_EQ(fx.front()->Path(), "Master/FX");
  float volume = -1;
  ASSERT_TRUE(mixer->GetFloat(AudioManager::MasterVolumeParameter, volume));
  EXPECT_EQ(volume, 0.0f);
  EXPECT_GT(fx.front()->Gain(), 0.5f);
  mixer->SetFloat(AudioManager::MasterVolumeParameter, AudioManager::MutedDecibels);
  EXPECT_EQ(fx.front()->Gain(), 0.0f);  // the master volume governs the effects
}

}  // namespace
}  // namespace tethline
