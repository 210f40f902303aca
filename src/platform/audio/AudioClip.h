#pragma once
// A sound held in memory: float samples (-1..1) at the clip's own sample rate, interleaved by
// channel (mono or stereo). Immutable once made, so the sources playing it and the audio thread
// share it without locking.
//
//   AudioClip::Create(name, channels, sampleRate, samples)   nullptr and a reason for bad input
//   Name(), Channels(), SampleRate() (frames per second), Frames(), Length() (seconds)
//   Samples()                 all samples, Frames() * Channels() of them
//   Sample(frame, channel)    one sample; frame and channel must be in range

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
 public:
  static constexpr int MaxChannels = 2;
  static constexpr int MinSampleRate = 1000;
  static constexpr int MaxSampleRate = 384000;

  // The sample count must be a whole number of frames; samples outside -1..1 are clamped.
  static std::shared_ptr<const AudioClip> Create(std::string name, int channels, int sampleRate,
                                                 std::vector<float> samples, std::string& error);

  const std::string& Name() const { return _name; }
  int Channels() const { return _channels; }
  int SampleRate() const { return _sampleRate; }
  int Frames() const { return static_cast<int>(_samples.size()) / _channels; }
  double Length() const { return static_cast<double>(Frames()) / _sampleRate; }
  std::span<const float> Samples() const { return _samples; }
  float Sample(int frame, int channel) const {
    return _samples[static_cast<std::size_t>(frame * _channels + channel)];
  }

 private:
  AudioClip(std::string name, int channels, int sampleRate, std::vector<float> samples);

  std::string _name;
  int _channels;
  int _sampleRate;
  std::vector<float> _samples;
};

}  // namespace engine
