/*
 * Keeps a tree of volume groups and turns their decibels into one linear factor per route. The
 * mixer owns the groups; each points up to its parent, and GainLocked multiplies along that chain.
 * SetFloat and ClearFloat touch only a group's override, under the audio lock, so the asset's
 * value is there to return to.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"

namespace engine {
namespace {
float Clamped(float decibels) { return std::clamp(decibels, AudioMixer::Silence, AudioMixer::MaxDecibels); }
}  // namespace

// _path reads the member _name, as the parameter has been moved from by then; this relies on _name
// being declared before _path.
AudioMixerGroup::AudioMixerGroup(AudioMixer& mixer, AudioMixerGroup* parent, std::string name, float decibels)
    : _mixer(&mixer),
      _parent(parent),
      _name(std::move(name)),
      _path(parent ? parent->_path + "/" + _name : _name),
      _decibels(decibels) {}

float AudioMixerGroup::VolumeDecibels() const {
  const auto lock = AudioSystem::Lock();
  return DecibelsLocked();
}

float AudioMixerGroup::Gain() const {
  const auto lock = AudioSystem::Lock();
  return GainLocked();
}

float AudioMixerGroup::GainLocked() const {
  float gain = 1.0f;
  // Ends at the root, or as soon as the product is 0. Two levels at -6 dB give about 0.501 * 0.501
  // = 0.251.
  for (const AudioMixerGroup* g = this; g != nullptr && gain > 0.0f; g = g->_parent) {
    gain *= AudioMixer::DecibelsToGain(g->DecibelsLocked());
  }
  return gain;
}

AudioMixer::AudioMixer(std::string name, float masterDecibels) : _name(std::move(name)) {
  _groups.push_back(std::unique_ptr<AudioMixerGroup>(new AudioMixerGroup(*this, nullptr, "Master", Clamped(masterDecibels))));
}

AudioMixer::~AudioMixer() = default;

std::shared_ptr<AudioMixer> AudioMixer::Create(std::string name, float masterDecibels) {
  return std::shared_ptr<AudioMixer>(new AudioMixer(std::move(name), masterDecibels));
}

float AudioMixer::DecibelsToGain(float decibels) {
  // The negated comparison makes NaN give 0 as well. Above Silence, -20 dB gives 0.1, and 30 dB is
  // cut to 20, which gives 10.
  if (!(decibels > Silence)) return 0.0f;
  return std::pow(10.0f, std::min(decibels, MaxDecibels) / 20.0f);
}

std::shared_ptr<AudioMixerGroup> AudioMixer::Handle(AudioMixerGroup& group) {
  // The result points at the group but shares ownership of the mixer, which must therefore already
  // be held by a shared_ptr, as Create arranges.
  return std::shared_ptr<AudioMixerGroup>(shared_from_this(), &group);
}

bool AudioMixer::Owns(const AudioMixerGroup& group) const { return group._mixer == this; }

std::shared_ptr<AudioMixerGroup> AudioMixer::Master() { return Handle(*_groups.front()); }

std::shared_ptr<AudioMixerGroup> AudioMixer::AddGroup(std::string name, AudioMixerGroup& parent, float decibels) {
  if (name.empty() || name.find('/') != std::string::npos || !Owns(parent)) {
    Log::Error("Mixer '" + _name + "': a group '" + name + "' cannot be added under '" + parent.Path() + "'.");
    return nullptr;
  }
  // Groups never move (the audio thread follows voices to them), so the list needs no lock.
  _groups.push_back(std::unique_ptr<AudioMixerGroup>(new AudioMixerGroup(*this, &parent, std::move(name), Clamped(decibels))));
  return Handle(*_groups.back());
}

bool AudioMixer::ExposeVolume(std::string parameter, AudioMixerGroup& group) {
  if (parameter.empty() || FindParameter(parameter) != nullptr || !Owns(group)) {
    Log::Error("Mixer '" + _name + "': the volume of '" + group.Path() + "' cannot be exposed as '" + parameter + "'.");
    return false;
  }
  // The raw pointer stays valid because groups are not removed while the mixer lives. A group
  // exposed under two names has one override, shared by both.
  _parameters.push_back({std::move(parameter), &group});
  return true;
}

std::vector<std::shared_ptr<AudioMixerGroup>> AudioMixer::FindMatchingGroups(std::string_view path) {
  std::vector<std::shared_ptr<AudioMixerGroup>> found;
  if (path.empty()) return found;
  for (const auto& group : _groups) {
    const std::string& p = group->Path();
    // The size test makes p[path.size()] readable. For the path "Master/FX", "Master/FX/Hit" has
    // '/' at index 9 and matches; for "Master/F", "Master/FX" has 'X' at index 8 and does not.
    const bool below = p.size() > path.size() && p.compare(0, path.size(), path) == 0 && p[path.size()] == '/';
    if (p == path || below) found.push_back(Handle(*group));
  }
  return found;
}

const AudioMixer::Parameter* AudioMixer::FindParameter(std::string_view name) const {
  for (const Parameter& p : _parameters) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

bool AudioMixer::SetFloat(std::string_view parameter, float decibels) {
  const Parameter* p = FindParameter(parameter);
  // NaN is refused here because clamp would pass it through.
  if (p == nullptr || std::isnan(decibels)) return false;
  const auto lock = AudioSystem::Lock();
  p->group->_override = Clamped(decibels);
  return true;
}

bool AudioMixer::ClearFloat(std::string_view parameter) {
  const Parameter* p = FindParameter(parameter);
  if (p == nullptr) return false;
  const auto lock = AudioSystem::Lock();
  p->group->_override.reset();
  return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& decibels) const {
  const Parameter* p = FindParameter(parameter);
  if (p == nullptr) return false;
  const auto lock = AudioSystem::Lock();
  // The group's own volume, without its ancestors; for an unknown name the caller's variable is
  // left untouched.
  decibels = p->group->DecibelsLocked();
  return true;
}

}  // namespace engine
