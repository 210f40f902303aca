// The audio manager on its own: sources on the mixer's FX group, the effect table, the stored
// switch applied a frame after creation, the rotation of sources and the failures of start-up.
#include "effects/AudioManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "effects/SoundEffect.h"
#include "effects/SoundEffectLibrary.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/loop/Engine.h"
#include "platform/scene/GameObject.h"
#include "support/TempFolder.h"

namespace tethline {
namespace {

using engine::AudioClip;
using engine::AudioMixer;
using engine::AudioSource;

constexpr float AssetMasterVolume = -3.0f;  // what clearing "MasterVol" gives back
// Put on the mixer before a check, so that a volume nobody touched (-20) reads differently from
// one cleared back to the asset's -3.
constexpr float EarlierMasterVolume = -20.0f;

std::shared_ptr<const AudioClip> Clip(const char* name, int frames = 100) {
  std::string error;
  return AudioClip::Create(name, 1, 8000, std::vector<float>(static_cast<std::size_t>(frames), 0.25f), error);
}

std::shared_ptr<const SoundEffect> Effect(SoundEffectKey key, const char* clip, float volume = 1.0f, bool loop = false) {
  auto effect = std::make_shared<SoundEffect>();
  effect->soundEffectKey = key;
  effect->clip = Clip(clip);
  effect->volume = volume;
  effect->loop = loop;
  return effect;
}

// A mixer with the FX group, a group below it (which must not be the one chosen), and another
// branch; "MasterVol" is the root's volume, -3 dB in the asset.
std::shared_ptr<AudioMixer> TestMixer(bool withFx = true) {
  auto mixer = AudioMixer::Create("Test", AssetMasterVolume);
  auto master = mixer->Master();
  mixer->AddGroup("Music", *master);
  // Without the FX group the mixer still has "Music" and "Master/Master", so a search for
  // "Master/FX" has to come up empty among other groups rather than in a bare mixer.
  if (withFx) {
    auto fx = mixer->AddGroup("FX", *master);
    mixer->AddGroup("Pins", *fx);
  }
  mixer->ExposeVolume("MasterVol", *master);
  mixer->AddGroup("Master", *master);  // "Master/Master": no match for "Master/FX" either
  return mixer;
}

// Gives each test its own engine, mixer and library. Within one test the engine is shared by all
// cases of a loop, so stored settings, frames already run and managers not yet destroyed carry
// over from case to case.
class AudioManagerTest : public ::testing::Test {
 protected:
  AudioManagerTest() {
    mixer = TestMixer();
    library = std::make_shared<SoundEffectLibrary>();
    // Two entries are there to be left out: "b" has the key None, and "c" shares FixPinPosition
    // with "d", which comes later and replaces it. The table made from these five entries holds a,
    // d and e.
    library->soundEffects = {Effect(SoundEffectKey::SelectPin, "a", 0.8f), Effect(SoundEffectKey::None, "b"),
                             Effect(SoundEffectKey::FixPinPosition, "c"), Effect(SoundEffectKey::FixPinPosition, "d", 0.5f, true),
                             Effect(SoundEffectKey::LevelFailed, "e", 0.3f)};
  }

  // Reads the mixer and library members at the call, so a test that wants another mixer assigns it
  // first. The new object stays in the scene until it is destroyed.
  AudioManager& Make(int count = 3) {
    return engine.ActiveScene().CreateObject("AudioManager").AddComponent<AudioManager>(mixer, library, count);
  }
  float MasterVolume() const {
    float value = 0;
    mixer->GetFloat("MasterVol", value);
    return value;
  }
  // Gives an empty name for a source without a clip, so a comparison fails with a message instead
  // of dereferencing null.
  static std::string ClipName(const AudioSource& source) { return source.Clip() ? source.Clip()->Name() : ""; }

  engine::Engine engine;
  std::shared_ptr<AudioMixer> mixer;
  std::shared_ptr<SoundEffectLibrary> library;
};

TEST_F(AudioManagerTest, CreationMakesTheSourcesOnTheFirstFxGroupAndTheEffectTable) {
  AudioManager& audio = Make();
  const engine::Transform& t = audio.GetTransform();
  ASSERT_EQ(t.ChildCount(), 3);
  for (int i = 0; i < 3; ++i) {
    const engine::GameObject& child = t.GetChild(i)->GetGameObject();
    EXPECT_EQ(child.Name(), "Audio Source " + std::to_string(i));
    const AudioSource* source = child.GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source, audio.AudioSourceAt(i));
    ASSERT_NE(source->OutputAudioMixerGroup(), nullptr);
    EXPECT_EQ(source->OutputAudioMixerGroup()->Path(), "Master/FX");
    EXPECT_EQ(source->Clip(), nullptr);
    EXPECT_FALSE(source->IsPlaying());
  }
  struct Entry {
    SoundEffectKey key;
    const char* clip;  // nullptr: not in the table
  };
  const Entry table[] = {{SoundEffectKey::SelectPin, "a"},   {SoundEffectKey::FixPinPosition, "d"},
                         {SoundEffectKey::LevelFailed, "e"}, {SoundEffectKey::None, nullptr},
                         {SoundEffectKey::TargetedPin, nullptr}};
  for (const Entry& e : table) {
    const SoundEffect* effect = audio.SoundEffectFor(e.key);
    if (e.clip == nullptr) {
      EXPECT_EQ(effect, nullptr) << static_cast<int>(e.key);
    } else {
      ASSERT_NE(effect, nullptr) << static_cast<int>(e.key);
      EXPECT_EQ(effect->clip->Name(), e.clip);
    }
  }
}

TEST_F(AudioManagerTest, TheStoredSwitchReachesTheMixerOnceAboutAFrameAfterCreation) {
  struct Case {
    std::optional<int> soundOff;  // none: not stored
    float lastFrame;              // seconds of the frame before creation (0: none ran)
    int framesBefore;             // 1/30 s frames that do not apply it yet
    float expected;
  };
  // Values other than 0 count as off, hence 7 and -1. With no value or 0 the parameter is cleared,
  // which gives -3 and not 0 dB. In the last row the delay is 0.1 s: two frames of 1/30 s come to
  // about 0.067 s, so the volume moves only on the third.
  const Case cases[] = {
      {std::nullopt, 0, 0, AssetMasterVolume}, {0, 0, 0, AssetMasterVolume}, {1, 0, 0, AudioManager::MutedDecibels},
      {7, 0, 0, AudioManager::MutedDecibels},  {-1, 0, 0, AudioManager::MutedDecibels},
      {1, 1.0f / 30, 0, AudioManager::MutedDecibels},
      {1, 0.1f, 2, AudioManager::MutedDecibels},  // the delay is the frame time when it was made
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "SoundOff " << c.soundOff.value_or(-99) << ", last frame " << c.lastFrame);
    // Each case gets a new mixer and a deleted key, as the one before left its own volume and a
    // changed "SoundOff" behind.
    mixer = TestMixer();
    mixer->SetFloat("MasterVol", EarlierMasterVolume);
    engine.Settings().DeleteKey(AudioManager::SoundOffKey);
    if (c.soundOff) engine.Settings().SetInt(AudioManager::SoundOffKey, *c.soundOff);
    if (c.lastFrame > 0) engine.RunFrame(c.lastFrame);
    AudioManager& audio = Make();
    EXPECT_EQ(MasterVolume(), EarlierMasterVolume);  // not within creation
    engine.RunFrames(c.framesBefore);
    EXPECT_EQ(MasterVolume(), EarlierMasterVolume);
    engine.RunFrame();
    EXPECT_EQ(MasterVolume(), c.expected);
    EXPECT_EQ(audio.SoundOn(), !c.soundOff || *c.soundOff == 0);

    // Read once: later changes of the stored switch wait for the next creation.
    mixer->SetFloat("MasterVol", EarlierMasterVolume);
    // An empty optional is unequal to 1, so the case without a stored value writes 1 here. Zero
    // also becomes 1, and 1 becomes 0, the opposite of what was just applied.
    engine.Settings().SetInt(AudioManager::SoundOffKey, c.soundOff == 1 ? 0 : 1);
    engine.RunFrames(5);
    EXPECT_EQ(MasterVolume(), EarlierMasterVolume);
    engine::DestroyImmediate(audio.GetGameObject());
  }
}

TEST_F(AudioManagerTest, EachEffectPlaysOnTheNextSourceInRotation) {
  struct Played {
    const char* clip;
    float volume;
    bool loop;
  };
  struct Case {
    int count;
    std::vector<Played> sources;  // what each source holds afterwards
  };
  // The effects a, d, a, e go to the sources 0, 1, 2, 0 (0, 1, 0, 1 with two sources); the keys
  // without an effect take no source.
  const Case cases[] = {
      {3, {{"e", 0.3f, false}, {"d", 0.5f, true}, {"a", 0.8f, false}}},
      {2, {{"a", 0.8f, false}, {"e", 0.3f, false}}},
  };
  // With two sources, source 1 plays d (0.5, looping) and then e (0.3, not looping). The expected
  // values hold only if a play sets volume and loop as well as the clip.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    AudioManager& audio = Make(c.count);
    // Of these six requests four find an effect. TargetedPin and None sit between the others, so a
    // rotation that advanced on them would put the later clips on the wrong sources.
    for (SoundEffectKey key : {SoundEffectKey::SelectPin, SoundEffectKey::FixPinPosition, SoundEffectKey::TargetedPin,
                               SoundEffectKey::SelectPin, SoundEffectKey::None, SoundEffectKey::LevelFailed}) {
      audio.PlaySoundEffect(key);
    }
    for (int i = 0; i < c.count; ++i) {
      const AudioSource& source = *audio.AudioSourceAt(i);
      const Played& expected = c.sources[static_cast<std::size_t>(i)];
      EXPECT_EQ(ClipName(source), expected.clip) << "source " << i;
      EXPECT_EQ(source.Volume(), expected.volume) << "source " << i;
      EXPECT_EQ(source.Loop(), expected.loop) << "source " << i;
      EXPECT_TRUE(source.IsPlaying()) << "source " << i;
    }
    engine::DestroyImmediate(audio.GetGameObject());
  }
}

TEST_F(AudioManagerTest, AMissingPieceStopsTheStartUpWhereItIsMetAndNothingIsApplied) {
  struct Case {
    const char* name;
    bool mixer;
    bool fxGroup;
    bool library;
    bool emptyEntry;
    int count;
    int sources;  // made before the start-up stopped
    int effects;  // in the table
  };
  // The numbers show the order of start-up: mixer, FX group, sources, then the library's entries
  // one by one. A missing library therefore still leaves three sources, while a count of 0 stops
  // before the table is filled. With the empty entry, "a" is in the table already and "e" behind
  // it is not reached.
  const Case cases[] = {
      {"no mixer", false, true, true, false, 3, 0, 0},
      {"no FX group", true, false, true, false, 3, 0, 0},
      {"no library", true, true, false, false, 3, 3, 0},
      {"an empty entry", true, true, true, true, 3, 3, 1},
      {"no sources", true, true, true, false, 0, 0, 0},
  };
  // Stored as off for all the cases, so that a start-up which carried on to the switch would give
  // itself away at the mixer.
  engine.Settings().SetInt(AudioManager::SoundOffKey, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = c.mixer ? TestMixer(c.fxGroup) : nullptr;
    if (m) m->SetFloat("MasterVol", EarlierMasterVolume);
    auto lib = std::make_shared<SoundEffectLibrary>();
    lib->soundEffects = {Effect(SoundEffectKey::SelectPin, "a")};
    // The library becomes a, null, e: one good entry on each side of the empty one.
    if (c.emptyEntry) lib->soundEffects.insert(lib->soundEffects.end(), {nullptr, Effect(SoundEffectKey::LevelFailed, "e")});
    engine::LogCapture capture;
    AudioManager& audio = engine.ActiveScene().CreateObject("AudioManager").AddComponent<AudioManager>(
        m, c.library ? lib : nullptr, c.count);
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 1);
    EXPECT_EQ(audio.GetTransform().ChildCount(), c.sources);
    EXPECT_EQ(audio.SoundEffectFor(SoundEffectKey::SelectPin) != nullptr, c.effects == 1);
    EXPECT_EQ(audio.SoundEffectFor(SoundEffectKey::LevelFailed), nullptr);
    // Long enough for a pending switch to be applied, which otherwise arrives about one frame
    // after creation.
    engine.RunFrames(3);
    if (m) {
      float v = 0;
      m->GetFloat("MasterVol", v);
      EXPECT_EQ(v, EarlierMasterVolume);  // the stored switch was not applied
    }
    audio.PlaySoundEffect(SoundEffectKey::SelectPin);  // plays nothing, throws nothing
    engine::DestroyImmediate(audio.GetGameObject());
  }
}

TEST(AudioManagerOnDiskTest, SoundOnStoresAndWritesTheSwitchAndSwitchSoundMovesTheMixerWithIt) {
  // Declared outside the inner block, so the engine and its settings file are finished with before
  // the folder object goes.
  const engine::TempFolder temp;
  const std::filesystem::path& folder = temp.Path();
  {
    engine::Engine onDisk(engine::Engine::Options{folder / "prefs.json", 0});
    auto diskMixer = TestMixer();
    AudioManager& audio =
        onDisk.ActiveScene().CreateObject("AudioManager").AddComponent<AudioManager>(diskMixer, std::make_shared<SoundEffectLibrary>());
    // Gets the switch applied after creation out of the way, so that it cannot change the volume
    // between the steps below.
    onDisk.RunFrame();
    // Opens the file anew at each call instead of asking the engine's own settings, which could
    // show a value not yet written. The result is -1 for a key that is not in the file.
    auto stored = [&] { return engine::StoredSettings(folder / "prefs.json").GetInt(AudioManager::SoundOffKey, -1); };
    auto volume = [&] {
      float v = 0;
      diskMixer->GetFloat("MasterVol", v);
      return v;
    };

    audio.SetSoundOn(false);
    EXPECT_EQ(stored(), 1);  // on disk at once, not at the end of the frame
    EXPECT_FALSE(audio.SoundOn());
    EXPECT_EQ(volume(), AssetMasterVolume);  // the setter leaves the mixer alone
    audio.SetSoundOn(true);
    EXPECT_EQ(stored(), 0);
    EXPECT_TRUE(audio.SoundOn());

    audio.SwitchSound(false);
    EXPECT_EQ(stored(), 1);
    EXPECT_EQ(volume(), AudioManager::MutedDecibels);
    audio.SwitchSound(true);
    EXPECT_EQ(stored(), 0);
    EXPECT_EQ(volume(), AssetMasterVolume);
  }
}

}  // namespace
}  // namespace tethline
