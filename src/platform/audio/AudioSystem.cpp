/*
 * Mixes the registered voices into one stereo buffer, or moves their positions on without sound.
 * One mutex covers the voice list, the voices and the output count. Both ways end or loop a voice
 * through Wrap, so a clip ends by the same rule with or without an output. Register and Unregister
 * take no lock, so their caller holds the one from Lock; Mix, Advance, PlayingCount and the output
 * calls take it themselves and would deadlock if it were already held.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixerGroup.h"
#include "platform/loop/Engine.h"

namespace engine {
namespace {

struct State {
  std::mutex mutex;
  std::vector<AudioVoice*> voices;  // not owned: each source registers its own
  int outputs = 0;
};

State& TheState() {
  static State state;
  return state;
}

// Lives as long as the hook of the engine that runs the clock.
std::weak_ptr<int>& ClockToken() {
  static std::weak_ptr<int> token;
  return token;
}

// Ends a non-looping voice past its clip's end, wraps a looping one. False when it stopped.
bool Wrap(AudioVoice& v, int frames) {
  if (v.position < frames) return true;
  if (v.loop && frames > 0) {
    // Keeps the overshoot so that a loop stays in time: position 1003.5 in a clip of 1000 frames
    // becomes 3.5.
    v.position = std::fmod(v.position, static_cast<double>(frames));
    return true;
  }
  v.playing = false;
  v.position = 0.0;
  return false;
}

void AdvanceLocked(State& s, double seconds) {
  for (AudioVoice* v : s.voices) {
    if (!v->playing) continue;
    // Positions count in the clip's own frames: 0.5 s of a 44100 Hz clip is 22050 frames.
    v->position += seconds * v->clip->SampleRate();
    Wrap(*v, v->clip->Frames());
  }
}

// Adds one voice into the buffer, resampling its clip linearly to the output rate.
void MixVoice(AudioVoice& v, std::span<float> stereo, int sampleRate) {
  const AudioClip& clip = *v.clip;
  const int frames = clip.Frames();
  const std::size_t outFrames = stereo.size() / 2;
  // Clip frames per output frame: a 24000 Hz clip in a 48000 Hz output moves by 0.5.
  const double step = static_cast<double>(clip.SampleRate()) / sampleRate;
  const float gain = v.volume * (v.group ? v.group->GainLocked() : 1.0f);
  if (gain <= 0.0f) {  // silent, but the clip plays on
    v.position += step * static_cast<double>(outFrames);
    Wrap(v, frames);
    return;
  }
  const bool stereoClip = clip.Channels() == 2;
  for (std::size_t f = 0; f < outFrames; ++f) {
    if (!Wrap(v, frames)) return;
    const int i0 = static_cast<int>(v.position);
    // The last frame blends into the first when looping, which keeps the seam smooth; otherwise it
    // blends with itself.
    const int i1 = i0 + 1 < frames ? i0 + 1 : (v.loop ? 0 : i0);
    const auto t = static_cast<float>(v.position - i0);
    const float left = clip.Sample(i0, 0) + (clip.Sample(i1, 0) - clip.Sample(i0, 0)) * t;
    const float right = stereoClip ? clip.Sample(i0, 1) + (clip.Sample(i1, 1) - clip.Sample(i0, 1)) * t : left;
    stereo[2 * f] += left * gain;
    stereo[2 * f + 1] += right * gain;
    v.position += step;
  }
  // The last step may have passed the end; settling it here keeps PlayingCount right between
  // buffers.
  Wrap(v, frames);
}

}  // namespace

std::unique_lock<std::mutex> AudioSystem::Lock() { return std::unique_lock<std::mutex>(TheState().mutex); }

void AudioSystem::AttachOutput() {
  const auto lock = Lock();
  ++TheState().outputs;
}

void AudioSystem::DetachOutput() {
  const auto lock = Lock();
  TheState().outputs = std::max(0, TheState().outputs - 1);
}

bool AudioSystem::HasOutput() {
  const auto lock = Lock();
  return TheState().outputs > 0;
}

void AudioSystem::Mix(std::span<float> stereo, int sampleRate) {
  // Cleared before the rate is checked, so a bad rate gives silence and not old samples.
  std::fill(stereo.begin(), stereo.end(), 0.0f);
  if (sampleRate <= 0) return;
  State& s = TheState();
  const auto lock = Lock();
  for (AudioVoice* v : s.voices) {
    if (v->playing) MixVoice(*v, stereo, sampleRate);
  }
  for (float& x : stereo) x = std::clamp(x, -1.0f, 1.0f);
}

void AudioSystem::Advance(double seconds) {
  // Written as a negation so that NaN is turned away too.
  if (!(seconds > 0.0)) return;
  const auto lock = Lock();
  AdvanceLocked(TheState(), seconds);
}

int AudioSystem::PlayingCount() {
  const auto lock = Lock();
  const auto& voices = TheState().voices;
  return static_cast<int>(std::count_if(voices.begin(), voices.end(), [](const AudioVoice* v) { return v->playing; }));
}

void AudioSystem::Register(AudioVoice& voice) {
  auto& voices = TheState().voices;
  // A voice listed twice would be mixed twice and run at double speed.
  if (std::find(voices.begin(), voices.end(), &voice) == voices.end()) voices.push_back(&voice);
}

void AudioSystem::Unregister(AudioVoice& voice) {
  auto& voices = TheState().voices;
  voices.erase(std::remove(voices.begin(), voices.end(), &voice), voices.end());
}

void AudioSystem::EnsureLoopClock() {
  Engine* engine = Engine::Current();
  if (engine == nullptr || !ClockToken().expired()) return;
  auto token = std::make_shared<int>(0);
  ClockToken() = token;
  engine->AddHook(Engine::Phase::EndOfFrame, [token, engine] {
    State& s = TheState();
    const auto lock = Lock();
    // Reads the count directly because HasOutput would lock the held mutex again. With an output
    // attached, Mix moves the voices, and doing it here too would count the time twice.
    if (s.outputs == 0) AdvanceLocked(s, engine->Clock().unscaledDeltaTime);
  });
}

}  // namespace engine
