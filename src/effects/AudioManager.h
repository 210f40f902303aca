#pragma once
// The game scene's sound: at creation it makes a fixed set of sound sources on its own child
// objects, all routed to the mixer group "Master/FX", builds the effect table by key from the
// sound effect library, and about one frame later applies the stored switch "SoundOff" to the
// mixer's exposed volume "MasterVol" (muted at Silence, or cleared back to the mixer's value).
//
//   mixer, soundEffectLibrary, audioSourceCount   set where the scene is built, before creation
//   SoundOn(), SetSoundOn(on)   the stored "SoundOff" (absent or 0: on); the setter stores 0 or 1
//                               and writes the stored settings at once, and leaves the mixer alone
//   SwitchSound(on)             SetSoundOn and the mixer together, so they cannot disagree
//   PlaySoundEffect(key)        the key's effect on the next source in rotation; nothing for a key
//                               without an effect
//   SoundEffectFor(key), AudioSourceAt(index)   what stands ready (nullptr when there is none)
//
// A missing mixer, no group matching "Master/FX", a missing library or an empty entry in it, or a
// source count below 1 stops the start-up with an exception at that step (the engine logs it):
// the later steps do not happen and the stored switch is not applied.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "effects/SoundEffectKey.h"
#include "platform/core/Object.h"
#include "platform/scene/Component.h"

namespace engine {
class AudioMixer;
class AudioMixerGroup;
class AudioSource;
}  // namespace engine

namespace tethline {

struct SoundEffect;
struct SoundEffectLibrary;

class AudioManager final : public engine::Component {
 public:
  static constexpr const char* SoundOffKey = "SoundOff";
  static constexpr const char* MixerGroupPath = "Master/FX";
  static constexpr const char* MasterVolumeParameter = "MasterVol";
  static constexpr float MutedDecibels = -80.0f;

  AudioManager();
  AudioManager(std::shared_ptr<engine::AudioMixer> mixer, std::shared_ptr<const SoundEffectLibrary> library,
               int audioSourceCount = 3);
  ~AudioManager() override;

  std::shared_ptr<engine::AudioMixer> mixer;
  std::shared_ptr<const SoundEffectLibrary> soundEffectLibrary;
  int audioSourceCount = 3;

  bool SoundOn() const;
  void SetSoundOn(bool on);
  void SwitchSound(bool on);
  void PlaySoundEffect(SoundEffectKey soundEffectKey);

  const SoundEffect* SoundEffectFor(SoundEffectKey key) const;
  engine::AudioSource* AudioSourceAt(int index) const;

  // The stored switch alone, for callers without an audio manager at hand.
  static bool StoredSoundOn();
  static void StoreSoundOn(bool on);

 protected:
  void Awake() override;

 private:
  void SetSoundState();
  engine::AudioSource& CreateAudioSource(const std::string& audioSourceName,
                                         const std::shared_ptr<engine::AudioMixerGroup>& mixerGroup);
  engine::AudioSource& FetchAudioSource();
  void SetMixerFXVol(bool on);

  std::map<int, std::shared_ptr<const SoundEffect>> _soundEffectDictionary;
  std::vector<engine::Ref<engine::AudioSource>> _audioSources;
  int _audioSourceIndex = 0;
};

}  // namespace tethline
