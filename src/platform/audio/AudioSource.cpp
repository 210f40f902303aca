/*
 * Gives a component one voice for the audio system to mix. The voice is registered on construction
 * and unregistered by Silence, and its fields are read and written here under the audio lock. A
 * playing voice has a clip: Play refuses without one, and SetClip and Silence clear the flag under
 * the same lock in which they take the clip away.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixerGroup.h"

namespace engine {

AudioSource::AudioSource() : _voice(std::make_unique<AudioVoice>()) {
  const auto lock = AudioSystem::Lock();
  AudioSystem::Register(*_voice);
  _registered = true;
}

AudioSource::~AudioSource() { Silence(); }

void AudioSource::OnDestroy() { Silence(); }

void AudioSource::Silence() {
  std::shared_ptr<const AudioClip> clip;
  std::shared_ptr<AudioMixerGroup> group;
  {
    const auto lock = AudioSystem::Lock();
    // Both OnDestroy and the destructor come here; the later call finds the voice unregistered and
    // returns.
    if (!_registered) return;
    AudioSystem::Unregister(*_voice);
    _registered = false;
    _voice->playing = false;
    clip = std::move(_voice->clip);  // released after the lock
    group = std::move(_voice->group);
  }
}

std::shared_ptr<const AudioClip> AudioSource::Clip() const {
  const auto lock = AudioSystem::Lock();
  return _voice->clip;
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
  {
    const auto lock = AudioSystem::Lock();
    // The old clip ends up in the parameter, which outlives the lock, so its samples are not freed
    // while the lock is held.
    std::swap(_voice->clip, clip);
    _voice->playing = false;
    _voice->position = 0.0;
  }
}

float AudioSource::Volume() const {
  const auto lock = AudioSystem::Lock();
  return _voice->volume;
}

void AudioSource::SetVolume(float volume) {
  const auto lock = AudioSystem::Lock();
  // NaN becomes 0, since clamp would let it through.
  _voice->volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

bool AudioSource::Loop() const {
  const auto lock = AudioSystem::Lock();
  return _voice->loop;
}

void AudioSource::SetLoop(bool loop) {
  const auto lock = AudioSystem::Lock();
  _voice->loop = loop;
}

std::shared_ptr<AudioMixerGroup> AudioSource::OutputAudioMixerGroup() const {
  const auto lock = AudioSystem::Lock();
  return _voice->group;
}

void AudioSource::SetOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> group) {
  const auto lock = AudioSystem::Lock();
  std::swap(_voice->group, group);
}

void AudioSource::Play() {
  {
    const auto lock = AudioSystem::Lock();
    // Once Silence has run, the source is unregistered and cannot be started again.
    if (!_registered || !_voice->clip) return;
    _voice->position = 0.0;
    _voice->playing = true;
  }
  AudioSystem::EnsureLoopClock();
}

void AudioSource::Stop() {
  const auto lock = AudioSystem::Lock();
  _voice->playing = false;
  _voice->position = 0.0;
}

bool AudioSource::IsPlaying() const {
  const auto lock = AudioSystem::Lock();
  return _voice->playing;
}

float AudioSource::Time() const {
  const auto lock = AudioSystem::Lock();
  // The position counts clip frames: 22050 at 44100 Hz is 0.5 seconds. The clip is read only while
  // playing, when it is known to be set.
  return _voice->playing ? static_cast<float>(_voice->position / _voice->clip->SampleRate()) : 0.0f;
}

}  // namespace engine
