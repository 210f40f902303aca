#pragma once
// A mixer asset: a tree of groups under "Master", each with a volume in decibels, and exposed
// parameters: names for group volumes that the game sets and clears at run time. A source routed
// to a group is scaled by that group's volume and by every group above it. Safe to change while
// the audio thread mixes (its values are read under the audio lock).
//
// Building it (what an editor would hold):
//   AudioMixer::Create(name, decibels)       the mixer with its root group "Master" (0 dB unless given)
//   AddGroup(name, parent, decibels)         a group under parent (of this mixer); nullptr and an
//                                            error for a name that is empty or holds '/'
//   ExposeVolume(parameter, group)           the group's volume under that name; false (and an
//                                            error) for a name taken or a group of another mixer
// At run time:
//   Master()                                 the root group
//   FindMatchingGroups(path)                 the groups whose path is `path` or lies below it, in
//                                            the order they were made (so a group before its
//                                            children); whole names only: "Master/F" finds nothing
//   SetFloat(parameter, decibels)            overrides; false for an unknown name or a NaN
//   ClearFloat(parameter)                    the asset's value again; false for an unknown name
//   GetFloat(parameter, decibels)            the value in force; false for an unknown name
// Decibels: 0 leaves a sound as it is, -6 about halves it, Silence (-80) and below is silence;
// values are kept within Silence .. MaxDecibels.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioMixerGroup.h"

namespace engine {

class AudioMixer : public std::enable_shared_from_this<AudioMixer> {
 public:
  static constexpr float Silence = -80.0f;
  static constexpr float MaxDecibels = 20.0f;

  static std::shared_ptr<AudioMixer> Create(std::string name, float masterDecibels = 0.0f);
  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  const std::string& Name() const { return _name; }
  std::shared_ptr<AudioMixerGroup> Master();
  std::shared_ptr<AudioMixerGroup> AddGroup(std::string name, AudioMixerGroup& parent, float decibels = 0.0f);
  bool ExposeVolume(std::string parameter, AudioMixerGroup& group);

  std::vector<std::shared_ptr<AudioMixerGroup>> FindMatchingGroups(std::string_view path);
  bool SetFloat(std::string_view parameter, float decibels);
  bool ClearFloat(std::string_view parameter);
  bool GetFloat(std::string_view parameter, float& decibels) const;

  // Linear factor of a level in decibels: 10^(dB/20), and exactly 0 at Silence and below.
  static float DecibelsToGain(float decibels);

 private:
  struct Parameter {
    std::string name;
    AudioMixerGroup* group;
  };

  AudioMixer(std::string name, float masterDecibels);
  std::shared_ptr<AudioMixerGroup> Handle(AudioMixerGroup& group);
  const Parameter* FindParameter(std::string_view name) const;
  bool Owns(const AudioMixerGroup& group) const;

  std::string _name;
  std::vector<std::unique_ptr<AudioMixerGroup>> _groups;  // the order made; the root first
  std::vector<Parameter> _parameters;
};

}  // namespace engine
