#pragma once
// One group of an audio mixer: a bus under its parent, named by its path from the root ("Master/FX"),
// with a volume in decibels that the mixer's asset gives and an exposed parameter may override.
// Groups are made and owned by their mixer (AudioMixer::AddGroup); the handles callers hold are
// shared pointers that keep the mixer alive.
//
//   Name(), Path(), Parent() (nullptr for the root), Mixer()
//   VolumeDecibels()   the volume in force: the override when one is set, else the asset's
//   Gain()             the linear factor a source routed here gets: this group's and every
//                      ancestor's volume multiplied (0 when any of them is at silence)
//   GainLocked()       the same, for the mix, which holds the audio lock already

#include <optional>
#include <string>

namespace engine {

class AudioMixer;

class AudioMixerGroup {
 public:
  AudioMixerGroup(const AudioMixerGroup&) = delete;
  AudioMixerGroup& operator=(const AudioMixerGroup&) = delete;

  const std::string& Name() const { return _name; }
  const std::string& Path() const { return _path; }
  AudioMixerGroup* Parent() const { return _parent; }
  AudioMixer& Mixer() const { return *_mixer; }

  float VolumeDecibels() const;
  float Gain() const;
  float GainLocked() const;  // Gain, for a caller that holds the audio lock (the mix)

 private:
  friend class AudioMixer;

  AudioMixerGroup(AudioMixer& mixer, AudioMixerGroup* parent, std::string name, float decibels);
  float DecibelsLocked() const { return _override.value_or(_decibels); }

  AudioMixer* _mixer;
  AudioMixerGroup* _parent;
  std::string _name;
  std::string _path;
  float _decibels;                 // the asset's value
  std::optional<float> _override;  // set through an exposed parameter; guarded by the audio lock
};

}  // namespace engine
