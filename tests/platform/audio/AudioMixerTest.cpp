// The mixer: group volumes in decibels along the path to the root, exposed parameters set and
// cleared by name, groups found by path, and the mute that silences without stopping.
#include "platform/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/loop/Engine.h"

namespace engine {
namespace {

constexpr int Rate = 8000;

std::shared_ptr<const AudioClip> Level(float value, int frames, const char* name = "level") {
  std::string error;
  return AudioClip::Create(name, 1, Rate, std::vector<float>(static_cast<std::size_t>(frames), value), error);
}

// What the output carries now (both channels of the first frame of a short mix).
float Heard() {
  std::vector<float> out(8);
  AudioSystem::Mix(out, Rate);
  EXPECT_EQ(out[0], out[1]);
  return out[0];
}

// Master (0 dB, exposed as "MasterVol") with FX at -6.02 dB (a half), and a source on FX playing
// a steady 0.5.
class AudioMixerTest : public ::testing::Test {
 protected:
  AudioMixerTest() {
    fx = mixer->AddGroup("FX", *mixer->Master(), -6.0206f);
    mixer->ExposeVolume("MasterVol", *mixer->Master());
    source.SetClip(Level(0.5f, Rate));
    source.SetLoop(true);
    source.SetOutputAudioMixerGroup(fx);
    source.Play();
  }
  float MasterVol() const {
    float v = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(mixer->GetFloat("MasterVol", v));
    return v;
  }

  Engine engine;
  std::shared_ptr<AudioMixer> mixer = AudioMixer::Create("Test");
  std::shared_ptr<AudioMixerGroup> fx;
  AudioSource& source = engine.ActiveScene().CreateObject("Source").AddComponent<AudioSource>();
};

TEST_F(AudioMixerTest, TheExposedVolumeScalesWhatIsHeardInDecibelsDownToSilence) {
  struct Case {
    float set;       // decibels given to SetFloat
    float reads;     // what GetFloat reports then
    float heard;
  };
  const Case cases[] = {
      {0.0f, 0.0f, 0.25f},          {-6.0206f, -6.0206f, 0.125f}, {-20.0f, -20.0f, 0.025f},
      {6.0206f, 6.0206f, 0.5f},     {-80.0f, -80.0f, 0.0f},       {-200.0f, -80.0f, 0.0f},
      {40.0f, 20.0f, 1.0f},  // +20 dB at most, and the output stays within -1..1
  };
  EXPECT_NEAR(Heard(), 0.25f, 1e-4f);  // the asset's values: 0 dB on Master, a half on FX
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    ASSERT_TRUE(mixer->SetFloat("MasterVol", c.set));
    EXPECT_NEAR(MasterVol(), c.reads, 1e-5f);
    EXPECT_NEAR(Heard(), c.heard, 1e-4f);
    EXPECT_NEAR(fx->VolumeDecibels(), -6.0206f, 1e-5f);  // FX keeps its own
    ASSERT_TRUE(mixer->ClearFloat("MasterVol"));
    EXPECT_EQ(MasterVol(), 0.0f);
    EXPECT_NEAR(Heard(), 0.25f, 1e-4f);
  }
  source.SetVolume(0.5f);
  EXPECT_NEAR(Heard(), 0.125f, 1e-4f);
}

TEST_F(AudioMixerTest, AClearedParameterTakesTheAssetsValueBack) {
  auto quiet = AudioMixer::Create("Quiet", -12.0f);
  quiet->ExposeVolume("Vol", *quiet->Master());
  float v = 0;
  ASSERT_TRUE(quiet->GetFloat("Vol", v));
  EXPECT_EQ(v, -12.0f);
  quiet->SetFloat("Vol", -80.0f);
  quiet->ClearFloat("Vol");
  quiet->GetFloat("Vol", v);
  EXPECT_EQ(v, -12.0f);
  EXPECT_NEAR(quiet->Master()->Gain(), 0.2512f, 1e-4f);
}

TEST_F(AudioMixerTest, ParametersAreFoundByTheirNameOnly) {
  LogCapture capture;
  float v = 123.0f;
  EXPECT_FALSE(mixer->SetFloat("mastervol", -10.0f));
  EXPECT_FALSE(mixer->GetFloat("Volume", v));
  EXPECT_FALSE(mixer->ClearFloat(""));
  EXPECT_EQ(v, 123.0f);
  EXPECT_FALSE(mixer->SetFloat("MasterVol", std::numeric_limits<float>::quiet_NaN()));
  EXPECT_EQ(MasterVol(), 0.0f);
  EXPECT_EQ(capture.Count(LogLevel::Error), 0);

  auto other = AudioMixer::Create("Other");
  EXPECT_FALSE(mixer->ExposeVolume("MasterVol", *fx));             // the name is taken
  EXPECT_FALSE(mixer->ExposeVolume("OtherVol", *other->Master()));  // not this mixer's group
  EXPECT_EQ(capture.Count(LogLevel::Error), 2);
  EXPECT_TRUE(mixer->ExposeVolume("FxVol", *fx));
  mixer->SetFloat("FxVol", 0.0f);
  EXPECT_NEAR(Heard(), 0.5f, 1e-4f);
}

TEST_F(AudioMixerTest, GroupsAreFoundByWholeNamesFromTheRootInTheOrderMade) {
  auto pins = mixer->AddGroup("Pins", *fx);
  mixer->AddGroup("Music", *mixer->Master());
  mixer->AddGroup("FXtra", *mixer->Master());
  struct Case {
    const char* path;
    std::vector<std::string> found;
  };
  const Case cases[] = {
      {"Master", {"Master", "Master/FX", "Master/FX/Pins", "Master/Music", "Master/FXtra"}},
      {"Master/FX", {"Master/FX", "Master/FX/Pins"}},
      {"Master/FX/Pins", {"Master/FX/Pins"}},
      {"Master/F", {}},
      {"FX", {}},
      {"Master/", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> found;
    for (const auto& g : mixer->FindMatchingGroups(c.path)) found.push_back(g->Path());
    EXPECT_EQ(found, c.found) << c.path;
  }
  EXPECT_EQ(pins->Parent(), fx.get());
  EXPECT_EQ(pins->Name(), "Pins");
  EXPECT_EQ(&pins->Mixer(), mixer.get());
}

TEST_F(AudioMixerTest, AGroupNeedsAPlainNameAndAParentOfItsOwnMixer) {
  LogCapture capture;
  auto other = AudioMixer::Create("Other");
  EXPECT_EQ(mixer->AddGroup("", *fx), nullptr);
  EXPECT_EQ(mixer->AddGroup("A/B", *fx), nullptr);
  EXPECT_EQ(mixer->AddGroup("Pins", *other->Master()), nullptr);
  EXPECT_EQ(capture.Count(LogLevel::Error), 3);
  EXPECT_EQ(mixer->FindMatchingGroups("Master").size(), 2u);
}

TEST_F(AudioMixerTest, TheMuteSilencesTheSourcesButTheirClipsPlayOn) {
  AudioSource& shot = engine.ActiveScene().CreateObject("Shot").AddComponent<AudioSource>();
  shot.SetClip(Level(0.5f, Rate / 4));  // 0.25 s
  shot.SetOutputAudioMixerGroup(fx);
  shot.Play();
  mixer->SetFloat("MasterVol", -80.0f);
  std::vector<float> out(2 * Rate / 8);  // 0.125 s
  AudioSystem::Mix(out, Rate);
  for (float s : out) ASSERT_EQ(s, 0.0f);
  EXPECT_TRUE(shot.IsPlaying());
  EXPECT_NEAR(shot.Time(), 0.125f, 1e-4f);
  AudioSystem::Mix(out, Rate);
  EXPECT_FALSE(shot.IsPlaying());  // it ended unheard, on time
  EXPECT_TRUE(source.IsPlaying());  // the looping one plays on

  mixer->ClearFloat("MasterVol");
  shot.Play();
  EXPECT_NEAR(Heard(), 0.5f, 1e-4f);  // both, at once
}

}  // namespace
}  // namespace engine
