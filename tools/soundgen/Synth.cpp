/*
 * Mixes tones and filtered noise into a buffer of doubles, then turns it into float samples. Each
 * part adds to what is there, so parts may overlap and the mix may pass 1 until Finish levels it.
 * Samples are filled in only by Finish, so it comes after the last part. The noise state runs on
 * between parts, so the order of Noise calls changes the result.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>

namespace soundgen {
namespace {

constexpr double Pi = 3.14159265358979323846;

// Phase counts cycles, not radians. The triangle gives 1, 0 and -1 at phases 0, 0.25 and 0.5;
// dividing by tanh(3) brings the soft square's peak back to 1.
double Shape(Wave wave, double phase) {
  switch (wave) {
    case Wave::Sine: return std::sin(2 * Pi * phase);
    case Wave::Triangle: return 1.0 - 4.0 * std::abs(phase - std::floor(phase + 0.5));
    case Wave::SoftSquare: return std::tanh(3.0 * std::sin(2 * Pi * phase)) / std::tanh(3.0);
  }
  return 0.0;
}

// Equal times give equal ratios: 200 to 800 Hz passes 400 halfway. Both ends must be above zero.
double Glide(double from, double to, double u) { return from * std::pow(to / from, std::clamp(u, 0.0, 1.0)); }

}  // namespace

Synth::Synth(double seconds, int sampleRate)
    : _mix(static_cast<std::size_t>(seconds * sampleRate), 0.0), _sampleRate(sampleRate) {}

double Synth::Envelope(double t, double attack, double decay, double length) const {
  if (t < 0 || t >= length) return 0.0;
  // Rounded at both ends, so no part starts or stops with a click.
  const double release = std::min(0.012, 0.25 * length);
  const double tail = std::min(1.0, (length - t) / release);
  const double rise = t < attack ? std::sin(0.5 * Pi * t / attack) : std::exp(-(t - attack) / std::max(decay, 1e-4));
  return rise * std::sin(0.5 * Pi * tail);
}

// Xorshift can never leave zero, so the state must start nonzero. Results lie strictly between -1
// and 1.
double Synth::NextNoise() {
  _noise ^= _noise << 13;
  _noise ^= _noise >> 17;
  _noise ^= _noise << 5;
  return static_cast<double>(_noise) / 2147483648.0 - 1.0;
}

void Synth::Tone(const TonePart& p) {
  const double dt = 1.0 / _sampleRate;
  double phase = 0.0;
  double bellPhase = 0.0;
  const auto first = static_cast<std::size_t>(p.start * _sampleRate);
  for (std::size_t i = first; i < _mix.size(); ++i) {
    const double t = static_cast<double>(i - first) * dt;
    if (t >= p.length) break;
    double hz = Glide(p.fromHz, p.toHz, t / p.length);
    if (p.vibratoHz > 0) hz *= 1.0 + p.vibratoDepth * std::sin(2 * Pi * p.vibratoHz * t);
    // Adding up small steps keeps the wave unbroken while hz changes; hz * t would make the phase
    // jump.
    phase += hz * dt;
    bellPhase += 2.76 * hz * dt;
    double v = Shape(p.wave, phase);
    if (p.bell > 0) v += p.bell * std::sin(2 * Pi * bellPhase) * std::exp(-t / (0.3 * p.decay + 1e-4));
    _mix[i] += p.amplitude * Envelope(t, p.attack, p.decay, p.length) * v;
  }
}

void Synth::Noise(const NoisePart& p) {
  const double dt = 1.0 / _sampleRate;
  double low = 0.0;
  double band = 0.0;
  const auto first = static_cast<std::size_t>(p.start * _sampleRate);
  for (std::size_t i = first; i < _mix.size(); ++i) {
    const double t = static_cast<double>(i - first) * dt;
    if (t >= p.length) break;
    // A state-variable filter: the low-pass output, or the band-pass one when resonant.
    const double cutoff = std::min(Glide(p.fromHz, p.toHz, t / p.length), 0.45 * _sampleRate);
    const double f = 2.0 * std::sin(Pi * cutoff / _sampleRate);
    const double q = 1.0 - 0.9 * std::clamp(p.resonance, 0.0, 1.0);
    const double x = NextNoise();
    // The order matters: low uses the previous band, high the new low, and band then uses high.
    low += f * band;
    const double high = x - low - q * band;
    band += f * high;
    // Resonance 1 gives q = 0.1 and a peak gain near 10, which the factor q cancels.
    const double v = p.resonance > 0 ? band * q : low;
    _mix[i] += p.amplitude * Envelope(t, p.attack, p.decay, p.length) * v;
  }
}

void Synth::Finish(double peak, double edgeSeconds) {
  if (_mix.empty()) return;
  double mean = 0.0;
  for (double v : _mix) mean += v;
  mean /= static_cast<double>(_mix.size());
  double top = 0.0;
  for (double& v : _mix) {
    v -= mean;
    top = std::max(top, std::abs(v));
  }
  // A silent mix has no peak, so it stays silent instead of dividing by zero.
  const double scale = top > 0 ? peak / top : 0.0;
  // At most half the clip, so the two fades never overlap. An edge of 0 skips both fades and their
  // divisions.
  const auto edge = std::min(_mix.size() / 2, static_cast<std::size_t>(edgeSeconds * _sampleRate));
  _samples.resize(_mix.size());
  for (std::size_t i = 0; i < _mix.size(); ++i) {
    // Raised-cosine edges: the clip leaves and reaches silence without a step.
    double gain = scale;
    if (i < edge) gain *= 0.5 - 0.5 * std::cos(Pi * static_cast<double>(i) / static_cast<double>(edge));
    const std::size_t fromEnd = _mix.size() - 1 - i;
    if (fromEnd < edge) gain *= 0.5 - 0.5 * std::cos(Pi * static_cast<double>(fromEnd) / static_cast<double>(edge));
    _samples[i] = static_cast<float>(_mix[i] * gain);
  }
}

}  // namespace soundgen
