/*
 * Checks raw samples and wraps them in a shared, constant clip; the constructor is private and
 * checks nothing, so clips are made through Create.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

AudioClip::AudioClip(std::string name, int channels, int sampleRate, std::vector<float> samples)
    : _name(std::move(name)), _channels(channels), _sampleRate(sampleRate), _samples(std::move(samples)) {}

std::shared_ptr<const AudioClip> AudioClip::Create(std::string name, int channels, int sampleRate,
                                                   std::vector<float> samples, std::string& error) {
  if (channels < 1 || channels > MaxChannels) {
    error = "only mono and stereo sound is played (" + std::to_string(channels) + " channels)";
    return nullptr;
  }
  if (sampleRate < MinSampleRate || sampleRate > MaxSampleRate) {
    error = "sample rate " + std::to_string(sampleRate) + " Hz is out of range";
    return nullptr;
  }
  // The channel check above keeps this divisor from being zero. Five stereo samples are refused;
  // an empty list passes and makes a clip of 0 frames.
  if (samples.size() % static_cast<std::size_t>(channels) != 0) {
    error = "the samples are not a whole number of frames";
    return nullptr;
  }
  // NaN and both infinities become silence; clamp alone would let NaN through.
  for (float& s : samples) s = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
  return std::shared_ptr<const AudioClip>(new AudioClip(std::move(name), channels, sampleRate, std::move(samples)));
}

}  // namespace engine
