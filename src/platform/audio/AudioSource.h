#pragma once
// Plays a clip on its object: volume, loop, and the mixer group its sound goes to (none: straight
// to the output). The sound itself is made by the audio system (AudioSystem.h); what is set here
// reaches it under the audio lock, so any of it may change while the clip plays.
//
//   Clip(), SetClip(clip)        a new clip stops what was playing
//   Volume(), SetVolume(v)       0..1 (kept within it), 1 when made
//   Loop(), SetLoop(on)          start again at the end instead of stopping
//   OutputAudioMixerGroup(), SetOutputAudioMixerGroup(group)
//   Play()                       from the start of the clip (again, when it was playing); nothing
//                                without a clip
//   Stop(), IsPlaying()          a clip that ends without looping stops by itself
//   Time()                       seconds into the clip, 0 when stopped
// A destroyed source falls silent at once.

#include <memory>

#include "platform/audio/AudioSystem.h"
#include "platform/scene/Component.h"

namespace engine {

class AudioClip;
class AudioMixerGroup;

class AudioSource final : public Component {
 public:
  AudioSource();
  ~AudioSource() override;

  std::shared_ptr<const AudioClip> Clip() const;
  void SetClip(std::shared_ptr<const AudioClip> clip);
  float Volume() const;
  void SetVolume(float volume);
  bool Loop() const;
  void SetLoop(bool loop);
  std::shared_ptr<AudioMixerGroup> OutputAudioMixerGroup() const;
  void SetOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> group);

  void Play();
  void Stop();
  bool IsPlaying() const;
  float Time() const;

 protected:
  void OnDestroy() override;

 private:
  void Silence();

  std::unique_ptr<AudioVoice> _voice;
  bool _registered = false;
};

}  // namespace engine
