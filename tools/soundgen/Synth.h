#pragma once
// A tiny offline synthesiser for the game's sound clips: mono float samples built up from tones
// and filtered noise with simple envelopes, then levelled and edged so a clip starts and ends
// in silence. Deterministic: the noise comes from a fixed seed.
//
//   Synth(seconds, sampleRate)
//   Tone(part)      a sine, triangle or soft square with a pitch glide, an attack and an exponential
//                   decay, optionally with vibrato and a bell partial
//   Noise(part)     white noise through a low-pass (or, with resonance, a band-pass) whose cutoff
//                   glides, under the same kind of envelope
//   Finish(peak)    removes the offset, scales to the peak, fades the first and last milliseconds
//   Samples(), SampleRate()

#include <cstdint>
#include <vector>

namespace soundgen {

enum class Wave { Sine, Triangle, SoftSquare };

struct TonePart {
  double start = 0.0;     // seconds
  double length = 0.1;    // seconds until the sound is cut
  double fromHz = 440.0;  // pitch glides exponentially from fromHz to toHz over the length
  double toHz = 440.0;
  double amplitude = 0.5;
  double attack = 0.005;  // seconds to full level
  double decay = 0.1;     // seconds for the level to fall to 1/e after the attack
  Wave wave = Wave::Sine;
  double vibratoHz = 0.0;
  double vibratoDepth = 0.0;  // fraction of the pitch
  double bell = 0.0;          // level of an inharmonic partial at 2.76 times the pitch
};

struct NoisePart {
  double start = 0.0;
  double length = 0.1;
  double fromHz = 4000.0;  // filter cutoff, gliding exponentially
  double toHz = 4000.0;
  double resonance = 0.0;  // 0: low-pass; towards 1: an ever narrower band-pass
  double amplitude = 0.3;
  double attack = 0.002;
  double decay = 0.05;
};

class Synth {
 public:
  Synth(double seconds, int sampleRate);

  void Tone(const TonePart& part);
  void Noise(const NoisePart& part);
  void Finish(double peak, double edgeSeconds = 0.006);

  const std::vector<float>& Samples() const { return _samples; }
  int SampleRate() const { return _sampleRate; }

 private:
  double Envelope(double t, double attack, double decay, double length) const;
  double NextNoise();

  std::vector<double> _mix;
  std::vector<float> _samples;
  int _sampleRate;
  std::uint32_t _noise = 0x1234567u;
};

}  // namespace soundgen
