/*
 * Awake builds the sources and the effect table, then schedules SetSoundState to apply the stored
 * switch to the mixer. Playing looks the effect up by key and hands it the next source in a fixed
 * rotation. The stored setting is the single record of whether sound is on; the mixer volume only
 * follows it, through SwitchSound or SetSoundState.
 */
#include "effects/AudioManager.h"

#include <stdexcept>
#include <utility>

#include "effects/SoundEffect.h"
#include "effects/SoundEffectLibrary.h"
#include "effects/SoundSwitch.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Time.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace tethline {

// Invoke finds its target by name, so the string here has to match the one Awake passes.
AudioManager::AudioManager() { RegisterInvokable("SetSoundState", [this] { SetSoundState(); }); }

// Delegates to the default constructor so that the invokable is registered on this path too.
AudioManager::AudioManager(std::shared_ptr<engine::AudioMixer> mixer, std::shared_ptr<const SoundEffectLibrary> library,
                           int audioSourceCount)
    : AudioManager() {
  this->mixer = std::move(mixer);
  soundEffectLibrary = std::move(library);
  this->audioSourceCount = audioSourceCount;
}

AudioManager::~AudioManager() = default;

void AudioManager::Awake() {
  if (audioSourceCount < 1) throw std::invalid_argument("AudioManager needs at least one sound source.");
  // Sized with empty references first. If a later step throws, PlaySoundEffect sees an empty front
  // entry and returns instead of using a source that was never made.
  _audioSources.assign(static_cast<std::size_t>(audioSourceCount), nullptr);
  if (!mixer) throw std::runtime_error("AudioManager has no mixer.");
  const auto groups = mixer->FindMatchingGroups(MixerGroupPath);
  if (groups.empty()) throw std::runtime_error(std::string("The mixer has no group ") + MixerGroupPath + ".");
  for (int i = 0; i < audioSourceCount; ++i) {
    _audioSources[static_cast<std::size_t>(i)] = &CreateAudioSource("Audio Source " + std::to_string(i), groups.front());
  }
  _soundEffectDictionary.clear();
  if (!soundEffectLibrary) throw std::runtime_error("AudioManager has no sound effect library.");
  for (const auto& effect : soundEffectLibrary->soundEffects) {
    if (!effect) throw std::runtime_error("The sound effect library has an empty entry.");
    const int key = static_cast<int>(effect->soundEffectKey);
    // Key 0 is not entered in the table, so asking for it plays nothing.
    if (key == 0) continue;
    _soundEffectDictionary[key] = effect;  // a later effect with the same key wins
  }
  Invoke("SetSoundState", engine::Time::DeltaTime());
}

engine::AudioSource& AudioManager::CreateAudioSource(const std::string& audioSourceName,
                                                     const std::shared_ptr<engine::AudioMixerGroup>& mixerGroup) {
  engine::GameObject& object = GetGameObject().GetScene().CreateObject(audioSourceName);
  auto& source = object.AddComponent<engine::AudioSource>();
  // The source is parented to this object, so it belongs to the manager's part of the scene.
  object.GetTransform().SetParent(&GetTransform(), true);
  source.SetOutputAudioMixerGroup(mixerGroup);
  return source;
}

// Round robin without checking whether a source is busy: with 3 sources the indices run 0, 1, 2,
// 0, so the fourth sound gets the first source again. The wrap uses audioSourceCount, which must
// keep the value it had in Awake or the index can leave the list.
engine::AudioSource& AudioManager::FetchAudioSource() {
  engine::AudioSource& source = *_audioSources[static_cast<std::size_t>(_audioSourceIndex)];
  _audioSourceIndex = (_audioSourceIndex + 1) % audioSourceCount;
  return source;
}

// The stored value is inverted: 1 means off. The default 0 therefore makes sound on when nothing
// has been stored.
bool AudioManager::StoredSoundOn() { return engine::Engine::Get().Settings().GetInt(SoundOffKey, 0) == 0; }

void AudioManager::StoreSoundOn(bool on) {
  engine::StoredSettings& stored = engine::Engine::Get().Settings();
  stored.SetInt(SoundOffKey, on ? 0 : 1);
  stored.Save();
}

bool AudioManager::SoundOn() const { return StoredSoundOn(); }

void AudioManager::SetSoundOn(bool on) { StoreSoundOn(on); }

void AudioManager::SwitchSound(bool on) {
  SetSoundOn(on);
  SetMixerFXVol(on);
}

void AudioManager::SetSoundState() {
  SetMixerFXVol(SoundOn());
  // Brings the sound switches into line with the same stored value the mixer was just set from.
  SoundSwitch::MatchRecord();
}

void AudioManager::SetMixerFXVol(bool on) {
  if (!mixer) return;
  if (on) {
    // Clearing returns the parameter to the mixer's own value, so no normal volume has to be
    // remembered here while sound is muted.
    mixer->ClearFloat(MasterVolumeParameter);
  } else {
    mixer->SetFloat(MasterVolumeParameter, MutedDecibels);
  }
}

void AudioManager::PlaySoundEffect(SoundEffectKey soundEffectKey) {
  const auto found = _soundEffectDictionary.find(static_cast<int>(soundEffectKey));
  // Checked before a source is fetched, so a key without an effect does not advance the rotation.
  if (found == _soundEffectDictionary.end() || _audioSources.empty() || !_audioSources.front()) return;
  found->second->Play(FetchAudioSource());
}

const SoundEffect* AudioManager::SoundEffectFor(SoundEffectKey key) const {
  const auto found = _soundEffectDictionary.find(static_cast<int>(key));
  return found == _soundEffectDictionary.end() ? nullptr : found->second.get();
}

engine::AudioSource* AudioManager::AudioSourceAt(int index) const {
  if (index < 0 || index >= static_cast<int>(_audioSources.size())) return nullptr;
  return _audioSources[static_cast<std::size_t>(index)].Get();
}

}  // namespace tethline
