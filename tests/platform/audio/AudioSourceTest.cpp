// Sound sources: playback that follows real time headless and the mix once an output pulls,
// resampling to the output's rate, and a source's life (clip, stop, destruction) with the mix
// running on another thread.
#include "platform/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSystem.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Time.h"

namespace engine {
namespace {

// A refused clip is reported with Create's reason but comes back null, since EXPECT_NE does not
// stop the test. Samples are interleaved: four values with channels = 2 make two frames.
std::shared_ptr<const AudioClip> Clip(std::vector<float> samples, int rate = 8000, int channels = 1) {
  std::string error;
  auto clip = AudioClip::Create("clip", channels, rate, std::move(samples), error);
  EXPECT_NE(clip, nullptr) << error;
  return clip;
}
// The sample count is seconds times rate, cut to a whole number: 0.5 s at 8000 gives 4000 samples.
// With every sample at 0.5, any mixed frame shows at once whether the source was heard.
std::shared_ptr<const AudioClip> Steady(float seconds, int rate = 8000) {
  return Clip(std::vector<float>(static_cast<std::size_t>(seconds * static_cast<float>(rate)), 0.5f), rate);
}

class AudioSourceTest : public ::testing::Test {
 protected:
  // The scene's object owns the component, so the returned reference is good only until that
  // object is destroyed. Without an argument the source has no clip.
  AudioSource& NewSource(std::shared_ptr<const AudioClip> clip = nullptr) {
    auto& s = engine.ActiveScene().CreateObject("Source").AddComponent<AudioSource>();
    s.SetClip(std::move(clip));
    return s;
  }
  // Frame i of the result lies at 2 * i (left) and 2 * i + 1 (right). The rate is the output's,
  // which need not be the clip's.
  static std::vector<float> Mix(int frames, int rate) {
    std::vector<float> out(static_cast<std::size_t>(2 * frames));
    AudioSystem::Mix(out, rate);
    return out;
  }

  Engine engine;
};

TEST_F(AudioSourceTest, HeadlessAClipPlaysForItsLengthInRealTime) {
  struct Case {
    float timeScale;
    bool loop;
  };
  // The case with time scale 0 must play just as fast, because sound follows real time and not
  // game time. The last case sets the scale back to 1, so the 0 does not outlive the loop.
  for (const Case c : {Case{1, false}, Case{0, false}, Case{1, true}}) {
    SCOPED_TRACE(::testing::Message() << "time scale " << c.timeScale << ", loop " << c.loop);
    Time::SetTimeScale(c.timeScale);
    AudioSource& source = NewSource(Steady(0.5f));
    source.SetLoop(c.loop);
    source.Play();
    // Each frame moves the headless clock by 1/30 s, so 14 frames end just short of the 0.5 s clip
    // and two more pass its end.
    engine.RunFrames(14);  // 0.467 s of real time
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NEAR(source.Time(), 14.0f / 30.0f, 1e-4f);
    engine.RunFrames(2);  // 0.533 s
    EXPECT_EQ(source.IsPlaying(), c.loop);
    // A looping source carries the overshoot into the next pass: 0.533 - 0.5 leaves 0.033 s. One
    // that ended reports 0.
    EXPECT_NEAR(source.Time(), c.loop ? 16.0f / 30.0f - 0.5f : 0.0f, 1e-4f);
    engine::DestroyImmediate(source.GetGameObject());
  }
}

TEST_F(AudioSourceTest, WithAnOutputAttachedOnlyTheMixMovesPlaybackOn) {
  AudioSource& source = NewSource(Steady(0.5f));
  source.Play();
  AudioSystem::AttachOutput();
  // Thirty frames are a full second, twice the clip's length, so a loop that still moved playback
  // would have ended the source here.
  engine.RunFrames(30);
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_EQ(source.Time(), 0.0f);
  const std::vector<float> first = Mix(2000, 8000);  // a quarter of a second
  EXPECT_EQ(first.back(), 0.5f);
  EXPECT_NEAR(source.Time(), 0.25f, 1e-5f);
  // Asks for 4000 frames when only 2000 are left, so the clip ends in the middle of this buffer
  // and the rest must stay at zero.
  const std::vector<float> rest = Mix(4000, 8000);
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(rest[2 * 1999], 0.5f);  // its last frame
  EXPECT_EQ(rest[2 * 2000], 0.0f);  // and then nothing
  // Detaching hands the clock back to the engine's frames. The attachment is static state, so it
  // must also be undone before the test ends.
  AudioSystem::DetachOutput();
  source.Play();
  engine.RunFrames(16);
  EXPECT_FALSE(source.IsPlaying());  // the loop's clock again
}

TEST_F(AudioSourceTest, TheMixResamplesToTheOutputRateAndFillsBothChannels) {
  struct Case {
    const char* name;
    std::vector<float> samples;
    int rate;
    int channels;
    float volume;
    std::vector<float> expected;  // left, right, left, right, ...
  };
  // Each expected list ends in a silent frame, so the source has to finish within its one mix. At
  // 4000 into 8000 the position moves half a clip frame at a time: 0.2 lies midway between 0.0 and
  // 0.4, and the last sample, with no successor to blend with, is held as a second 0.8. At 16000
  // it moves two frames at a time and takes 0.0, 0.2 and 0.4. A mono sample goes to both sides.
  const Case cases[] = {
      {"same rate", {0.1f, 0.2f, 0.3f}, 8000, 1, 1.0f, {0.1f, 0.1f, 0.2f, 0.2f, 0.3f, 0.3f, 0, 0}},
      {"half the rate, interpolated", {0.0f, 0.4f, 0.8f}, 4000, 1, 1.0f,
       {0.0f, 0.0f, 0.2f, 0.2f, 0.4f, 0.4f, 0.6f, 0.6f, 0.8f, 0.8f, 0.8f, 0.8f, 0, 0}},
      {"twice the rate", {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f}, 16000, 1, 1.0f, {0.0f, 0.0f, 0.2f, 0.2f, 0.4f, 0.4f, 0, 0}},
      {"stereo", {0.5f, -0.5f, 0.25f, -0.25f}, 8000, 2, 1.0f, {0.5f, -0.5f, 0.25f, -0.25f, 0, 0}},
      {"half volume", {0.8f, -0.6f}, 8000, 1, 0.5f, {0.4f, 0.4f, -0.3f, -0.3f, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AudioSource& source = NewSource(Clip(c.samples, c.rate, c.channels));
    source.SetVolume(c.volume);
    source.Play();
    const std::vector<float> out = Mix(static_cast<int>(c.expected.size() / 2), 8000);
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], c.expected[i], 1e-6f) << i;
    EXPECT_FALSE(source.IsPlaying());
    engine::DestroyImmediate(source.GetGameObject());
  }
}

TEST_F(AudioSourceTest, SourcesAddUpAndTheOutputStaysWithinRange) {
  AudioSource& a = NewSource(Clip({0.6f, 0.6f, -0.6f}));
  AudioSource& b = NewSource(Clip({0.3f, 0.6f, -0.6f}));
  a.Play();
  b.Play();
  EXPECT_EQ(AudioSystem::PlayingCount(), 2);
  const std::vector<float> out = Mix(3, 8000);
  // The left values of the first two frames are 0.6 + 0.3 = 0.9, which passes unchanged, and 0.6 +
  // 0.6 = 1.2, which is held at 1. Index 5 is the right side of the third frame, where -1.2 is
  // held at -1.
  EXPECT_NEAR(out[0], 0.9f, 1e-6f);
  EXPECT_EQ(out[2], 1.0f);
  EXPECT_EQ(out[5], -1.0f);
}

TEST_F(AudioSourceTest, PlayStartsOverStopAndANewClipEndItAndADestroyedSourceIsSilent) {
  AudioSource& source = NewSource();
  source.Play();
  EXPECT_FALSE(source.IsPlaying());  // no clip, nothing to play
  source.SetClip(Steady(1.0f));
  source.Play();
  engine.RunFrames(6);
  EXPECT_NEAR(source.Time(), 0.2f, 1e-4f);
  source.Play();
  EXPECT_EQ(source.Time(), 0.0f);  // from the start again
  engine.RunFrames(3);
  source.Stop();
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(source.Time(), 0.0f);
  source.Play();
  // The new clip has the same length and content as the old one; setting it still ends playback.
  source.SetClip(Steady(1.0f));
  EXPECT_FALSE(source.IsPlaying());
  source.SetVolume(3.0f);
  EXPECT_EQ(source.Volume(), 1.0f);
  source.SetVolume(-1.0f);
  EXPECT_EQ(source.Volume(), 0.0f);

  // The range check above left the volume at 0, which would make the mix below silent for the
  // wrong reason.
  source.SetVolume(1.0f);
  source.Play();
  // Hearing the source first proves that the silence after its destruction comes from the
  // destruction.
  EXPECT_EQ(Mix(1, 8000)[0], 0.5f);
  engine::DestroyImmediate(source.GetGameObject());
  EXPECT_EQ(AudioSystem::PlayingCount(), 0);
  EXPECT_EQ(Mix(1, 8000)[0], 0.0f);
}

// The audio thread mixes while the game makes, plays, reroutes and destroys sources and changes
// the mixer; nothing it reads may be freed under it (the sanitizer build checks).
TEST_F(AudioSourceTest, TheMixOnAnotherThreadSurvivesEverythingTheGameDoes) {
  std::atomic<bool> running{true};
  std::atomic<int> buffers{0};
  AudioSystem::AttachOutput();
  std::thread audio([&] {
    std::vector<float> out(2 * 256);
    while (running) {
      AudioSystem::Mix(out, 48000);
      ++buffers;
      std::this_thread::sleep_for(std::chrono::microseconds(50));  // a sound card asks between buffers
    }
  });
  const auto clip = Steady(0.05f, 44100);
  // Source 0 loops, so it is still playing when destroyed; sources 1 and 3 start in the FX group,
  // 0 and 2 in the master. Then source 1 loses its group and source 2 its clip while the other
  // thread may be mixing them.
  for (int round = 0; round < 200; ++round) {
    auto mixer = AudioMixer::Create("Round");
    auto fx = mixer->AddGroup("FX", *mixer->Master());
    mixer->ExposeVolume("Vol", *mixer->Master());
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 4; ++i) {
      AudioSource& s = NewSource(clip);
      s.SetOutputAudioMixerGroup(i % 2 ? fx : mixer->Master());
      s.SetLoop(i == 0);
      s.Play();
      sources.push_back(&s);
    }
    mixer->SetFloat("Vol", -6.0f * static_cast<float>(round % 5));
    sources[1]->SetOutputAudioMixerGroup(nullptr);
    sources[2]->SetClip(Steady(0.01f, 22050));
    sources[2]->Play();
    mixer.reset();  // the sources keep what they route to
    for (AudioSource* s : sources) engine::DestroyImmediate(s->GetGameObject());
    engine.RunFrame();
  }
  while (buffers < 10) std::this_thread::yield();
  // At least ten buffers are mixed by now, so the test cannot pass without the audio thread having
  // run. It must be joined before the output is detached and before the locals it captured by
  // reference go away.
  running = false;
  audio.join();
  AudioSystem::DetachOutput();
  EXPECT_EQ(AudioSystem::PlayingCount(), 0);
  EXPECT_EQ(Mix(4, 48000), std::vector<float>(8, 0.0f));
}

}  // namespace
}  // namespace engine
